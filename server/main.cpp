// main.cpp — kiv-tesmarok-server: options, the store, the server, and the verifying
// child it starts as itself (--verify).
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "server/Log.h"
#include "server/ScoreServer.h"
#include "server/Store.h"
#include "server/Verifier.h"
#include "server/VerifyChild.h"

namespace {

// KT_INSTALLED_WEB has to be a string literal, as it is joined to the raw strings on either side
// when compiled. The defaults in brackets are plain text: the values in force come from the option
// structs and parse, so a change there needs one here.
constexpr const char* usage = R"(usage: kiv-tesmarok-server [OPTION]...
World high scores for KIV TESMAROK: every submitted recording is replayed with the
game's own core, in a child process with limits, and only what the replay proves is
ranked. A submission is answered at once and verified from a line of them.

  --listen HOST         address to listen on, IPv4 or IPv6 (127.0.0.1)
  --port N              port (8000; 0 takes any free port and prints it)
  --data DIR            data directory ($STATE_DIRECTORY, else ./data)
  --db sqlite|URL       sqlite (DIR/scores.sqlite, the default) or a PostgreSQL
                        address, postgresql://USER@HOST/DB or ...?host=/socket/dir
  --web DIR             serve the web page from DIR at / (the installed page,
                        )" KT_INSTALLED_WEB R"(, when it is there)
  --no-web              serve no page
  --workers N           verifications at once here (2; 0: only other servers
                        on the same PostgreSQL verify)
  --queue N             submissions in line, from everyone, before 503 (32)
  --queue-per-address N submissions in line from one address (4)
  --verifier-seconds S  verifier CPU seconds one address may use a minute (60)
  --wait-seconds S      the longest a submission waits in line (120)
  --posts-per-minute N  submissions one address may send a minute, answered or
                        not (30)
  --threads N           HTTP threads, each serving many connections (4)
  --connections N       connections at once (4096)
  --per-address N       connections at once from one address (32; with
                        --forwarded, where every connection is the proxy's, none)
  --head-seconds S      time for a request's head to arrive (10)
  --body-seconds S      time for a whole recording to arrive (10)
  --idle-seconds S      an idle connection is closed after (10)
  --verify-cpu S        CPU seconds per verification (30)
  --verify-memory MIB   memory per verification (768)
  --verify-seconds S    wall time per verification (60)
  --forwarded           take the client's address from X-Forwarded-For (behind a proxy)
  --help                this text

Logs one line per request, refusal, verification and database error on standard
error, as key=value fields.
)";

// What the command line decides, split by who receives it: server goes to ScoreServer, limits to
// the Verifier, db and data to openStore. A field that no option names keeps its initial value.
struct Settings {
    ScoreServer::Options server;
    Verifier::Limits limits;
    std::string data;
    std::string db = "sqlite";
};

// Ends the process with status 2, while a failed start in main gives 1. Callers count on it not
// returning and go on as if their check had passed.
[[noreturn]] void wrong(const std::string& what) {
    std::fprintf(stderr, "kiv-tesmarok-server: %s\n%s", what.c_str(), usage);
    std::exit(2);
}

double number(const std::string& option, const char* text) {
    char* end = nullptr;
    const double n = std::strtod(text, &end);
    // The whole text must be a number: "80x" leaves end at the x, an empty text leaves it at the
    // start, and both are turned away, as is -1. Zero and fractions pass; options stored as
    // integers cut the fraction off, so 2.5 workers become 2.
    if (end == text || *end != '\0' || n < 0) wrong(option + " takes a number, not " + text);
    return n;
}

Settings parse(int argc, char** argv) {
    Settings s;
    // systemd sets this variable for a service that has a state directory. Without it the path is
    // relative to the working directory; --data, read later, replaces either.
    const char* state = std::getenv("STATE_DIRECTORY");
    s.data = state ? state : "data";
    // Kept apart until all options are read, because the default depends on --forwarded, which may
    // come after --per-address. A number given outright wins; otherwise --forwarded makes it 0,
    // and without it the server's own default stays.
    std::optional<int64_t> perAddress;
    std::error_code error;
    // With an error code to fill, a path that is missing or cannot be read gives false here
    // instead of an exception.
    if (std::filesystem::is_directory(KT_INSTALLED_WEB, error))
        s.server.webDirectory = KT_INSTALLED_WEB;
    // Options take effect from left to right and a later one replaces an earlier one: "--web DIR
    // --no-web" serves no page, while the reverse order serves DIR.
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") {
            std::fputs(usage, stdout);
            std::exit(0);
        }
        // Options without a value are dealt with before the next word is fetched; further down
        // they would swallow the option after them, or be refused when they stand last.
        if (option == "--forwarded" || option == "--no-web") {
            if (option == "--forwarded") s.server.forwarded = true;
            if (option == "--no-web") s.server.webDirectory.clear();
            continue;
        }
        if (i + 1 >= argc) wrong(option + " needs a value");
        const char* value = argv[++i];
        // Some values change on their way in. Threads and idle seconds are raised to at least 1,
        // and the verifier's memory is turned from MiB into bytes by the shift, so 768 becomes
        // 805306368.
        if (option == "--listen")
            s.server.host = value;
        else if (option == "--port")
            s.server.port = static_cast<int>(number(option, value));
        else if (option == "--data")
            s.data = value;
        else if (option == "--db")
            s.db = value;
        else if (option == "--web")
            s.server.webDirectory = value;
        else if (option == "--workers")
            s.server.workers = static_cast<int64_t>(number(option, value));
        else if (option == "--queue")
            s.server.line.inLine = static_cast<int64_t>(number(option, value));
        else if (option == "--queue-per-address")
            s.server.line.perAddress = static_cast<int64_t>(number(option, value));
        else if (option == "--verifier-seconds")
            s.server.line.cpuPerMinute = number(option, value);
        else if (option == "--wait-seconds")
            s.server.waitSeconds = number(option, value);
        else if (option == "--posts-per-minute")
            s.server.postsPerMinute = number(option, value);
        else if (option == "--threads")
            s.server.http.threads = std::max(1, static_cast<int>(number(option, value)));
        else if (option == "--connections")
            s.server.http.connections = static_cast<int64_t>(number(option, value));
        else if (option == "--per-address")
            perAddress = static_cast<int64_t>(number(option, value));
        else if (option == "--head-seconds")
            s.server.http.headSeconds = number(option, value);
        else if (option == "--body-seconds")
            s.server.http.bodySeconds = number(option, value);
        else if (option == "--idle-seconds")
            s.server.http.idleSeconds =
                std::max<int64_t>(1, static_cast<int64_t>(number(option, value)));
        else if (option == "--verify-cpu")
            s.limits.child.cpuSeconds = static_cast<int64_t>(number(option, value));
        else if (option == "--verify-memory")
            s.limits.child.memoryBytes = static_cast<int64_t>(number(option, value)) << 20;
        else if (option == "--verify-seconds")
            s.limits.wallSeconds = number(option, value);
        else
            wrong("unknown option " + option);
    }
    // Behind a proxy every connection comes from the proxy's address.
    s.server.http.perAddress =
        perAddress.value_or(s.server.forwarded ? 0 : s.server.http.perAddress);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    // The Verifier starts this same program with exactly this one argument. The test comes before
    // parse and openStore, so the child touches neither the options nor the database, and run does
    // not return.
    if (argc == 2 && std::string(argv[1]) == "--verify") VerifyChild::run();
    const Settings s = parse(argc, argv);
    signal(SIGPIPE, SIG_IGN); // a verifier that stops reading must not end the server

    std::error_code error;
    // A directory that is already there is not an error.
    std::filesystem::create_directories(s.data, error);
    // Declared outside the try block because the server works with the store until main ends.
    // Locals are destroyed in reverse order, so the server goes first, then the verifier, then the
    // store.
    std::unique_ptr<Store> store;
    try {
        // Opened before the port is bound: a database that fails to open ends the start with a
        // message, before a client could connect.
        store = openStore(s.db, s.data);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kiv-tesmarok-server: %s\n", e.what());
        return 1;
    }
    // The link leads to the file of the running program, whatever name or working directory it was
    // started with. execve needs such a path, as it does not search PATH, and the child is then
    // the same program as the server.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    const Verifier verifier(self, s.limits);
    ScoreServer server(s.server, *store, verifier);
    // The result is the port in use, or negative on failure. With --port 0 it differs from the
    // setting, so the address below is built from this value.
    const int port = server.bind();
    if (port < 0) {
        std::fprintf(stderr, "kiv-tesmarok-server: cannot listen on %s port %d\n",
                     s.server.host.c_str(), s.server.port);
        return 1;
    }
    const bool six = s.server.host.find(':') != std::string::npos;
    const std::string url = "http://" + (six ? "[" + s.server.host + "]" : s.server.host) + ":" +
                            std::to_string(port) + "/";
    std::printf("kiv-tesmarok-server: listening on %s\n", url.c_str());
    // Into a pipe or file, standard output is buffered in full; without the flush, a program
    // waiting to read the port might not see the line while serve runs.
    std::fflush(stdout);
    // Just the kind of database is logged; the address given to --db, which can name a user, stays
    // out of the log.
    Log::write(Log::info, "listening",
               {{"url", url},
                {"web", s.server.webDirectory.empty() ? "-" : s.server.webDirectory},
                {"db", s.db == "sqlite" ? "sqlite" : "postgresql"}});
    server.serve();
    return 0;
}
