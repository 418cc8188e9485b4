// HttpServer.cpp — libmicrohttpd's daemon, the bounds it does not hold by itself (the
// whole head's deadline, the header count, the framing of a body), and the log line of
// every answer.
#include "server/HttpServer.h"

#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <strings.h>
#include <thread>

#include "server/Log.h"
#include "server/Pages.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr Clock::time_point never = Clock::time_point::max();

Clock::time_point after(double seconds) {
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// One TCP connection: the time by which what it is sending (a head, a body) must be whole.
struct Connection {
    int fd = -1;
    std::string address;
    Clock::time_point deadline = never;
};

// One request on a connection, from its head to its answer.
struct Exchange {
    HttpRequest request;
    Clock::time_point started = Clock::now();
    bool bad = false; // a query part that does not decode
    int status = 0;   // 0: not answered yet
    size_t bytes = 0; // of the answer's body
};

// An IPv4 peer on an IPv6 socket shows as "::ffff:" and a dotted address; the prefix goes, so that
// a peer reads the same on either kind of socket. No name is looked up.
std::string numeric(const sockaddr* address) {
    char host[NI_MAXHOST] = "";
    const socklen_t length =
        address->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    getnameinfo(address, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST);
    std::string text = host;
    if (text.rfind("::ffff:", 0) == 0 && text.find('.') != std::string::npos) text.erase(0, 7);
    return text;
}

// A refusal before the body is read: the connection cannot be used again.
HttpResponse refusal(int status, const char* reason, const char* detail) {
    return {
        status, Pages::refusal(reason, detail), "application/json", {{"Connection", "close"}}, {}};
}

} // namespace

std::string HttpRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return "";
}

std::optional<std::string> HttpRequest::parameter(const std::string& name) const {
    for (const auto& [key, value] : query)
        if (key == name) return value;
    return std::nullopt;
}

// Decodes once, left to right: "%4a" gives 4 * 16 + 10 = 74, "J", and "%2541" gives "%41", not
// "A". A "+" stays a plus sign.
std::optional<std::string> percentDecoded(const std::string& text) {
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both digits must be there: in "%4" i is 0 and the size 2, so 0 + 2 >= 2 refuses it
            // before text[i + 2] is read.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = digit(text[i + 1]);
            const int low = digit(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        if (c == '\0') return std::nullopt;
        out += c;
    }
    return out;
}

// What the daemon's threads and the thread inside serve() share. The daemon's callbacks move a
// connection's deadline from head to body, to none while answering, and back to a head; watch()
// acts on those that have passed. limits and handler are set before the threads start.
struct HttpServer::Impl {
    Limits limits;
    Handler handler;
    int listening = -1;
    MHD_Daemon* daemon = nullptr;

    std::mutex lock; // guards connections, stopping
    std::set<Connection*> connections;
    bool stopping = false;
    std::condition_variable stopped;

    // Finds the Connection that notified() left as the socket's context. It takes the lock itself,
    // and std::mutex is not recursive, so it must not be called with the lock held.
    void setDeadline(MHD_Connection* c, Clock::time_point when) {
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        if (info == nullptr || info->socket_context == nullptr) return;
        std::lock_guard hold(lock);
        static_cast<Connection*>(info->socket_context)->deadline = when;
    }

    // Closes every connection whose head or body is late, after a 408 (nothing else has
    // been written on it: an answer clears the deadline first, under the same lock).
    void watch() {
        // wait_for gives the lock up while it sleeps and holds it again through the pass over the
        // connections, so none is deleted meanwhile. A late one is noticed at the next 100 ms
        // step.
        std::unique_lock hold(lock);
        while (
            !stopped.wait_for(hold, std::chrono::milliseconds(100), [this] { return stopping; })) {
            const auto now = Clock::now();
            for (Connection* c : connections) {
                if (c->deadline > now) continue;
                static constexpr char late[] = "HTTP/1.1 408 Request Timeout\r\nConnection: "
                                               "close\r\nContent-Length: 0\r\n\r\n";
                // The lock is held, so the send must not block: MSG_DONTWAIT gives up when the
                // socket's buffer is full. MSG_NOSIGNAL turns a vanished peer into an error
                // instead of SIGPIPE.
                send(c->fd, late, sizeof late - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                // Shut down, not closed: the descriptor belongs to libmicrohttpd. Closed here, its
                // number could go to a new connection while the daemon still used it for this one.
                shutdown(c->fd, SHUT_RDWR);
                // The entry stays in the set until the daemon reports the close; without this the
                // next pass would send and log the refusal again.
                c->deadline = never;
                Log::write(Log::warning, "refused",
                           {{"reason", "slow"}, {"status", "408"}, {"address", c->address}});
            }
        }
    }

    // What the head alone refuses.
    std::optional<HttpResponse> checkHead(const Exchange& e) const {
        const HttpRequest& r = e.request;
        int64_t lengths = 0;
        bool chunked = false;
        for (const auto& [key, value] : r.headers) {
            if (strcasecmp(key.c_str(), "Content-Length") == 0) ++lengths;
            if (strcasecmp(key.c_str(), "Transfer-Encoding") == 0) {
                if (chunked || strcasecmp(value.c_str(), "chunked") != 0)
                    return refusal(400, "framing", "a body is sent with one length or chunked");
                chunked = true;
            }
        }
        if (static_cast<int64_t>(r.headers.size()) > limits.headers)
            return refusal(431, "head", "too many header fields");
        if (lengths > 1 || (lengths == 1 && chunked))
            return refusal(400, "framing", "a body is sent with one length or chunked");
        if (e.bad) return refusal(400, "query", "a query part does not decode");
        if (r.method == "POST" && lengths == 0 && !chunked)
            return refusal(411, "length", "a POST gives its length or is chunked");
        if (lengths == 1) {
            const std::string length = r.header("Content-Length");
            if (length.empty() || length.find_first_not_of("0123456789") != std::string::npos)
                return refusal(400, "framing", "the length is not a number");
            // At most 12 digits fit in 64 bits, so std::stoull cannot overflow and throw. With the
            // default bound "1048576" passes and "1048577" does not; 13 digits are refused even
            // with leading zeros.
            if (length.size() > 12 || std::stoull(length) > limits.bodyBytes)
                return refusal(413, "too large", "a recording has at most 1 MiB");
        }
        return std::nullopt;
    }

    // Queues the answer and notes its status and size for completed() to log. A file that cannot
    // be served becomes a 404 through a second call, whose response names no file, so it goes no
    // deeper.
    MHD_Result answer(MHD_Connection* c, Exchange& e, const HttpResponse& a) {
        setDeadline(c, never);
        MHD_Response* response = nullptr;
        if (!a.file.empty()) {
            const int fd = open(a.file.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat st {};
            if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
                // From here the response owns the descriptor and closes it when it is freed, hence
                // no close() on this path.
                response = MHD_create_response_from_fd(static_cast<size_t>(st.st_size), fd);
                e.bytes = static_cast<size_t>(st.st_size);
            } else if (fd >= 0) {
                close(fd);
            }
        }
        int status = a.status;
        if (response == nullptr && !a.file.empty()) {
            return answer(c, e, refusal(404, "unknown", "no such file"));
        }
        if (response == nullptr) {
            // Copied, because the response is sent after this call returns, when the caller's
            // HttpResponse may be gone.
            response = MHD_create_response_from_buffer(
                a.body.size(), const_cast<char*>(a.body.data()), MHD_RESPMEM_MUST_COPY);
            e.bytes = a.body.size();
        }
        MHD_add_response_header(response, "Content-Type", a.type.c_str());
        for (const auto& [key, value] : a.headers)
            MHD_add_response_header(response, key.c_str(), value.c_str());
        e.status = status;
        const MHD_Result queued = MHD_queue_response(c, static_cast<unsigned>(status), response);
        MHD_destroy_response(response);
        return queued;
    }

    Exchange* begin(MHD_Connection* c, const char* url, const char* method) {
        auto* e = new Exchange;
        e->request.method = method;
        e->request.path = url;
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        if (info != nullptr) e->request.address = numeric(info->client_addr);
        MHD_get_connection_values(
            c, MHD_HEADER_KIND,
            [](void* cls, MHD_ValueKind, const char* key, const char* value) {
                static_cast<Exchange*>(cls)->request.headers.emplace_back(key, value ? value : "");
                return MHD_YES;
            },
            e);
        MHD_get_connection_values(
            c, MHD_GET_ARGUMENT_KIND,
            [](void* cls, MHD_ValueKind, const char* key, const char* value) {
                auto* e = static_cast<Exchange*>(cls);
                // Decoded after the split at "&" and "=", so "a=b%26c" is one part with the value
                // "b&c". A failure only sets a mark; checkHead() then refuses the whole request.
                const auto k = percentDecoded(key);
                const auto v = percentDecoded(value ? value : "");
                if (!k || !v)
                    e->bad = true;
                else
                    e->request.query.emplace_back(*k, *v);
                return MHD_YES;
            },
            e);
        return e;
    }

    // libmicrohttpd calls this several times for one request: first with the head and a null
    // *context, then with the pieces of the body, and last with *size 0. The Exchange in *context
    // ties the calls together. The handler runs on the daemon's threads, so it can be running for
    // several requests at once, and a slow one holds up its thread's other connections.
    MHD_Result access(MHD_Connection* c, const char* url, const char* method, const char* data,
                      size_t* size, void** context) {
        auto* e = static_cast<Exchange*>(*context);
        if (e == nullptr) {
            e = begin(c, url, method);
            *context = e;
            // Replaces the head's deadline. The body's time starts here and does not start again
            // with each piece, so a body trickling in is still cut.
            setDeadline(c, after(limits.bodySeconds));
            if (auto refused = checkHead(*e)) return answer(c, *e, *refused);
            if (e->request.method != "POST") return answer(c, *e, handler(e->request));
            return MHD_YES;
        }
        if (*size > 0) {
            // Kept aside because *size is set to 0 next, which tells libmicrohttpd that all the
            // bytes were taken; otherwise it would offer them again.
            const size_t length = *size;
            *size = 0;
            if (e->status != 0) return MHD_YES; // answered already: the rest is dropped
            // A chunked body announces no length, so checkHead() could not bound it; the sum is
            // tested here before the bytes are stored.
            if (e->request.body.size() + length > limits.bodyBytes)
                return answer(c, *e, refusal(413, "too large", "a recording has at most 1 MiB"));
            e->request.body.insert(e->request.body.end(), data, data + length);
            return MHD_YES;
        }
        if (e->status != 0) return MHD_YES;
        return answer(c, *e, handler(e->request));
    }

    // Runs once a request is over, answered or cut off; if it was never answered, the status
    // logged is 0. With a null context there is nothing to log or free.
    void completed(MHD_Connection* c, void** context) {
        auto* e = static_cast<Exchange*>(*context);
        if (e == nullptr) return;
        *context = nullptr;
        setDeadline(c, after(limits.headSeconds)); // for the next request's head
        const double ms =
            std::chrono::duration<double, std::milli>(Clock::now() - e->started).count();
        char time[32];
        std::snprintf(time, sizeof time, "%.2f", ms);
        Log::write(e->status >= 500 ? Log::warning : Log::info, "request",
                   {{"method", e->request.method},
                    {"path", e->request.path},
                    {"status", std::to_string(e->status)},
                    {"bytes", std::to_string(e->bytes)},
                    {"ms", time},
                    {"address", e->request.address}});
        delete e;
    }

    // Makes the Connection when the socket opens and deletes it when it closes. The head's time
    // starts at once, so a peer that sends nothing is cut as well.
    void notified(MHD_Connection* c, void** context, MHD_ConnectionNotificationCode code) {
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            auto* connection = new Connection;
            const MHD_ConnectionInfo* fd =
                MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
            const MHD_ConnectionInfo* address =
                MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
            connection->fd = fd ? fd->connect_fd : -1;
            if (address != nullptr) connection->address = numeric(address->client_addr);
            connection->deadline = after(limits.headSeconds);
            std::lock_guard hold(lock);
            connections.insert(connection);
            *context = connection;
            return;
        }
        auto* connection = static_cast<Connection*>(*context);
        if (connection == nullptr) return;
        {
            // Once this block is left watch() can no longer find the connection, so the delete
            // below needs no lock.
            std::lock_guard hold(lock);
            connections.erase(connection);
        }
        delete connection;
        *context = nullptr;
    }
};

HttpServer::HttpServer(Limits limits, Handler handler) : impl_(std::make_unique<Impl>()) {
    impl_->limits = limits;
    impl_->handler = std::move(handler);
}

HttpServer::~HttpServer() {
    // The socket is this object's to close only while no daemon has taken it; MHD_stop_daemon
    // closes it otherwise. serve() leaves daemon set after stopping, which keeps the descriptor
    // from being closed twice.
    if (impl_->listening >= 0 && impl_->daemon == nullptr) close(impl_->listening);
}

int HttpServer::bind(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE | AI_NUMERICSERV;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
    const int fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const bool bound =
        fd >= 0 && ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && listen(fd, 1024) == 0;
    freeaddrinfo(found);
    if (!bound) {
        if (fd >= 0) close(fd);
        return -1;
    }
    sockaddr_storage at{};
    socklen_t length = sizeof at;
    getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
    impl_->listening = fd;
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&at);
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&at);
    return ntohs(at.ss_family == AF_INET6 ? v6->sin6_port : v4->sin_port);
}

void HttpServer::serve() {
    Impl& s = *impl_;
    const Limits& l = s.limits;
    // The options are C varargs, where nothing converts them: each value needs the exact type the
    // library reads, hence the casts to unsigned and the + that turns a lambda into a function
    // pointer. By default a connection's memory is 16384 + 8192 = 24576 bytes, the head's bound
    // and some room beside it.
    s.daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC, 0, nullptr, nullptr,
        [](void* cls, MHD_Connection* c, const char* url, const char* method, const char*,
           const char* data, size_t* size, void** context) {
            return static_cast<Impl*>(cls)->access(c, url, method, data, size, context);
        },
        &s, MHD_OPTION_LISTEN_SOCKET, s.listening, MHD_OPTION_THREAD_POOL_SIZE,
        static_cast<unsigned>(l.threads), MHD_OPTION_CONNECTION_LIMIT,
        static_cast<unsigned>(l.connections), MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        static_cast<unsigned>(l.perAddress), MHD_OPTION_CONNECTION_TIMEOUT,
        static_cast<unsigned>(l.idleSeconds), MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        l.headBytes + (8 << 10), MHD_OPTION_STRICT_FOR_CLIENT, 1,
        // Keeps every escape as sent: the handler decodes (a NUL never cuts a path short).
        MHD_OPTION_UNESCAPE_CALLBACK,
        +[](void*, MHD_Connection*, char* text) { return std::strlen(text); }, nullptr,
        MHD_OPTION_NOTIFY_COMPLETED,
        +[](void* cls, MHD_Connection* c, void** context, MHD_RequestTerminationCode) {
            static_cast<Impl*>(cls)->completed(c, context);
        },
        &s, MHD_OPTION_NOTIFY_CONNECTION,
        +[](void* cls, MHD_Connection* c, void** context, MHD_ConnectionNotificationCode code) {
            static_cast<Impl*>(cls)->notified(c, context, code);
        },
        &s, MHD_OPTION_EXTERNAL_LOGGER,
        +[](void*, const char* format, va_list arguments) {
            char text[512];
            std::vsnprintf(text, sizeof text, format, arguments);
            std::string line = text;
            while (!line.empty() && line.back() == '\n') line.pop_back();
            Log::write(Log::warning, "http", {{"detail", line}});
        },
        nullptr, MHD_OPTION_END);
    if (s.daemon == nullptr) {
        Log::write(Log::error, "http", {{"detail", "the HTTP daemon did not start"}});
        return;
    }
    s.watch();
    // Only after watch() has returned and let go of the lock: stopping closes the connections, and
    // notified() takes the lock for each.
    MHD_stop_daemon(s.daemon);
}

void HttpServer::stop() {
    {
        std::lock_guard hold(impl_->lock);
        // Set under the lock, so that watch() cannot test the flag, miss the change and then sleep
        // through the notification. It stays set, so a later serve() ends right after starting.
        impl_->stopping = true;
    }
    impl_->stopped.notify_all();
}
