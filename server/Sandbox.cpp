// Sandbox.cpp — resource limits and a seccomp filter written by hand (classic BPF, no
// library): allow a short list of calls, kill the process on any other.
#include "server/Sandbox.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstddef>

namespace Sandbox {

namespace {

#if defined(__x86_64__)
constexpr uint32_t thisArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t thisArch = AUDIT_ARCH_AARCH64;
#else
#error "the verifier's system-call filter knows x86-64 and arm64"
#endif

// What a replay needs once its input is read: memory, the pipes, the clock the C
// library may read, and a way out. Signals are there for an abort to end it cleanly.
constexpr std::array allowed = {
    SYS_read,
    SYS_write,
    SYS_brk,
    SYS_mmap,
    SYS_munmap,
    SYS_mremap,
    SYS_madvise,
    SYS_mprotect,
    SYS_futex,
    SYS_exit,
    SYS_exit_group,
    SYS_rt_sigreturn,
    SYS_rt_sigprocmask,
    SYS_clock_gettime,
    SYS_fstat,
    SYS_newfstatat,
    SYS_lseek,
    SYS_gettid,
    SYS_getpid,
    SYS_tgkill,
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers probe whether memory is readable by writing it into a pipe, and
    // give their signal handlers a stack of their own.
    SYS_pipe2,
    SYS_close,
    SYS_sigaltstack,
#endif
};

bool setLimit(int resource, int64_t value) {
    const rlimit r{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
    return setrlimit(resource, &r) == 0;
}

} // namespace

void limit(const Limits& limits) {
    setLimit(RLIMIT_CPU, limits.cpuSeconds);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The sanitizers reserve terabytes of address space for their shadow memory.
    setLimit(RLIMIT_AS, limits.memoryBytes);
#endif
    setLimit(RLIMIT_FSIZE, 0);
    setLimit(RLIMIT_CORE, 0);
    setLimit(RLIMIT_NPROC, 0); // per user; no effect for root, the filter holds then
    syscall(SYS_close_range, 3u, UINT_MAX, 0u);
}

bool confine() {
    std::array<sock_filter, 4 + 2 * allowed.size() + 1> program{};
    size_t n = 0;
    program[n++] = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch));
    program[n++] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, thisArch, 1, 0);
    program[n++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS);
    // The number is loaded once; each allowed call is one test and one return.
    program[n++] = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
    for (long call : allowed) {
        program[n++] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(call), 0, 1);
        program[n++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    }
    program[n++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS);
    const sock_fprog filter{static_cast<unsigned short>(n), program.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

} // namespace Sandbox
