// HttpServer.h — the HTTP/1.1 side of the score server on libmicrohttpd: a few threads,
// each polling every connection it holds (epoll), so a slow or idle connection costs a
// socket and a little memory, never a thread. It holds each connection to bounds of its
// own and hands whole requests (head and body) to one handler.
//
//   HttpServer http(limits, [](const HttpRequest& r) { return HttpResponse{200, ...}; });
//   int port = http.bind("127.0.0.1", 0);   // -1 on failure
//   std::thread t([&] { http.serve(); });  ...  http.stop(); t.join();
//
// What it refuses by itself, before the handler sees anything: a head not whole within
// headSeconds of the connection's start or of its previous answer (408, closed), a head
// over headBytes (431) or with more than `headers` fields (431), two lengths or a length
// with chunking (400), a POST with neither (411), a body over bodyBytes (413) or not
// whole within bodySeconds of its head (408), more than perAddress connections from one
// address or `connections` in all (not accepted). A connection idle for idleSeconds, kept
// alive or not, is closed. Every answer is logged in one line (Log.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct HttpRequest {
    std::string method;
    std::string path;                                       // as sent, still percent-encoded
    std::vector<std::pair<std::string, std::string>> query; // decoded; "" for a bare key
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<uint8_t> body;
    std::string address; // the peer's, numeric

    // The first header of that name (any case), or "".
    std::string header(const std::string& name) const;
    std::optional<std::string> parameter(const std::string& name) const;
};

struct HttpResponse {
    int status = 200;
    std::string body;
    std::string type = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string file; // when set, the body is this file's bytes
};

class HttpServer {
public:
    struct Limits {
        int threads = 4;
        int64_t connections = 4096;
        int64_t perAddress = 32; // 0: no bound (behind a proxy)
        int64_t idleSeconds = 10;
        double headSeconds = 10;
        double bodySeconds = 10;
        size_t headBytes = 16 << 10;
        int64_t headers = 64;
        size_t bodyBytes = 1 << 20;
    };
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    HttpServer(Limits limits, Handler handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on the host (a numeric IPv4 or IPv6 address) and port (0: any free one).
    int bind(const std::string& host, int port);
    void serve(); // until stop()
    void stop();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Percent-decoding of a path or query part; nothing for a bad escape or a NUL.
std::optional<std::string> percentDecoded(const std::string& text);
