// Verifier.cpp — fork, limit, exec; feed the pipe, read the answer, reap the child.
#include "server/Verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

// Both ends stay -1 when no pipe could be made, which is how verify notices. There is no
// destructor: whoever holds a Pipe closes its ends.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        // Close-on-exec matters because calls on other threads fork too: a verifier that inherited
        // this pipe's write end would keep the reader from seeing its end. The copies dup2 makes
        // on 0 and 1 do not carry the flag and outlive the exec.
        if (pipe2(fds, O_CLOEXEC) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
};

// The -1 makes a second call harmless; verify relies on this for the input pipe, which converse
// may have closed already.
void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// In the forked child: the pipes become standard input and output, standard error goes
// nowhere, the limits are set, and the verifier is started.
[[noreturn]] void becomeVerifier(const std::string& program, const Sandbox::Limits& limits, int in,
                                 int out) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(null, 2);
    Sandbox::limit(limits);
    char verify[] = "--verify";
    char* argv[] = {const_cast<char*>(program.c_str()), verify, nullptr};
    char* envp[] = {nullptr};
    execve(program.c_str(), argv, envp);
    // Reached when execve fails. _exit skips the exit handlers and stream buffers copied from the
    // server, and the nonzero status becomes "limits" in verify.
    _exit(127);
}

// Writes the recording and reads the answer until the child closes its end, or the
// deadline passes (false).
bool converse(int& toChild, int fromChild, const std::vector<uint8_t>& bytes, std::string& answer,
              Clock::time_point deadline) {
    size_t sent = 0;
    // A recording can be larger than the pipe holds; a blocking write would then wait on the child
    // with no regard for the deadline.
    fcntl(toChild, F_SETFL, O_NONBLOCK);
    for (;;) {
        // Worked out anew on each pass, so a child that trickles out its answer cannot stretch the
        // deadline.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd fds[2] = {{fromChild, POLLIN, 0}, {toChild, POLLOUT, 0}};
        const nfds_t count = toChild >= 0 ? 2 : 1;
        if (poll(fds, count, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
        if (count == 2 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = write(toChild, bytes.data() + sent, bytes.size() - sent);
            if (n > 0) sent += static_cast<size_t>(n);
            // Counting everything as sent closes the pipe below but keeps the loop reading, since
            // a child that stopped early may still have an answer to give.
            if (n < 0 && errno != EAGAIN) sent = bytes.size(); // the child stopped reading
            // The close is what tells the child its input is complete. An empty recording gets
            // here on the first write.
            if (sent == bytes.size()) closeFd(toChild);
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t n = read(fromChild, buffer, sizeof buffer);
            if (n == 0) return true;
            // Beyond 64 KiB the answer is still read but thrown away, so the child does not block
            // on a full pipe. The size is checked before a chunk is added, so the most kept is
            // 65535 + 4096 = 69631 bytes.
            if (n > 0 && answer.size() < 1 << 16) answer.append(buffer, static_cast<size_t>(n));
            if (n < 0 && errno != EINTR && errno != EAGAIN) return true;
        }
    }
}

} // namespace

Verdict Verifier::verify(const std::vector<uint8_t>& bytes) const {
    // A child that stops reading its recording must not end this process.
    static std::once_flag quiet;
    std::call_once(quiet, [] { signal(SIGPIPE, SIG_IGN); });
    Pipe input;
    Pipe output;
    if (input.read < 0 || output.read < 0) {
        for (int fd : {input.read, input.write, output.read, output.write})
            if (fd >= 0) close(fd);
        return Verdict::refused("limits", "no pipe for the verifier");
    }
    const pid_t child = fork();
    if (child == 0) becomeVerifier(program_, limits_.child, input.read, output.write);
    // The server must let go of the child's ends: with its own copy of output.write open, converse
    // would never see the end of the answer.
    closeFd(input.read);
    closeFd(output.write);
    if (child < 0) {
        closeFd(input.write);
        closeFd(output.read);
        return Verdict::refused("limits", "no process for the verifier");
    }

    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(limits_.wallSeconds));
    std::string answer;
    const bool inTime = converse(input.write, output.read, bytes, answer, deadline);
    closeFd(input.write);
    closeFd(output.read);
    // This must come before wait4, which would otherwise wait for as long as the late child cares
    // to run.
    if (!inTime) kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    // Lateness is tested first, because a child killed above would also fail the exit test. The
    // child exits with 0 for its own refusals too, so any other ending means it gave no finished
    // report.
    Verdict verdict = !inTime ? Verdict::refused("limits", "the verification took too long")
                      : !WIFEXITED(status) || WEXITSTATUS(status) != 0
                          ? Verdict::refused("limits", "the verifier was stopped by its limits")
                          : Verdict::parse(answer);
    // Set after the verdict is chosen, so a refused or killed verification also shows what it
    // cost. Linux gives ru_maxrss in KiB.
    verdict.memoryKiB = usage.ru_maxrss;
    verdict.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return verdict;
}
