#pragma once
// A small HTTP/1.1 server for the tests on 127.0.0.1 with an ephemeral port. It answers each
// request from its routes (exact target "path?query"; a route may hold a series of answers,
// the last one repeating), records every request, and stops with the object.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace update_test {

struct Answer {
    // Trickle: the body goes out in pieces of trickleBytes every trickleMs (for at most 20 s).
    enum class Kind { Normal, Silent, Truncated, Trickle };
    int status = 200;
    std::string body;
    Kind kind = Kind::Normal;
    std::string location;  // a Location header (for redirects)
    std::size_t trickleBytes = 1;
    int trickleMs = 100;
};

struct Request {
    std::string target;     // path and query as sent
    std::string userAgent;
};

class TestHttpServer {
public:
    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int Port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string Origin() const;

    void Route(const std::string& target, Answer answer);
    void Route(const std::string& target, std::vector<Answer> answers);
    void Route(const std::string& target, const std::string& body) { Route(target, Answer{200, body, Answer::Kind::Normal, {}}); }

    std::vector<Request> Requests() const;
    std::vector<std::string> Targets() const;
    int Count(const std::string& target) const;

private:
    void Serve();
    void Handle(int client);
    Answer Pick(const std::string& target);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<Answer>> routes_;
    std::map<std::string, std::size_t> used_;
    std::vector<Request> requests_;
    std::thread thread_;
};

} // namespace update_test
