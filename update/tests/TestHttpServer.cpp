/*
 * Runs a loopback HTTP server on one background thread that takes connections one at a time. For
 * each, Handle reads the request head and records the target and agent. It then picks the route's
 * next answer, writes it the way the answer's kind asks, and the connection is closed. Route,
 * Requests and Pick share routes_, used_ and requests_ under mutex_. The atomic stop_ is read
 * between 50 ms polls in each loop, so the destructor's join returns soon after stop_ is set.
 */
#include "TestHttpServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace update_test {

namespace {

std::string Reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // Any other status still gets a reason phrase, so the status line keeps its three parts.
    default: return "Status";
    }
}

bool SendAll(int fd, const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE;
        // partial sends loop until everything is out.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::string HeaderValue(const std::string& head, const std::string& name)
{
    std::size_t at = 0;
    // Searching from the first CRLF skips the request line; each pass looks at one header line.
    while ((at = head.find("\r\n", at)) != std::string::npos) {
        at += 2;
        const auto colon = head.find(':', at);
        const auto end = head.find("\r\n", at);
        // A line with no colon before its end, such as the closing blank line, is skipped.
        if (colon == std::string::npos || colon > end)
            continue;
        std::string key = head.substr(at, colon - at);
        // Keys are lowercased, so name must be given in lowercase. Only leading spaces come off
        // the value, and an absent header gives an empty string.
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (key == name) {
            std::string value = head.substr(colon + 1, end - colon - 1);
            while (!value.empty() && value.front() == ' ')
                value.erase(value.begin());
            return value;
        }
    }
    return {};
}

} // namespace

TestHttpServer::TestHttpServer()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0)
        throw std::runtime_error("socket");
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname reads back.
    addr.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 16) != 0)
        throw std::runtime_error("bind/listen");
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The thread starts last, once listener_ and port_ are set.
    thread_ = std::thread([this] { Serve(); });
}

TestHttpServer::~TestHttpServer()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    ::close(listener_);
}

std::string TestHttpServer::Origin() const
{
    return "http://127.0.0.1:" + std::to_string(port_);
}

void TestHttpServer::Route(const std::string& target, Answer answer)
{
    Route(target, std::vector<Answer>{std::move(answer)});
}

void TestHttpServer::Route(const std::string& target, std::vector<Answer> answers)
{
    std::lock_guard lock(mutex_);
    // Routing a target again replaces its series and starts it over from the first answer.
    routes_[target] = std::move(answers);
    used_[target] = 0;
}

std::vector<Request> TestHttpServer::Requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> TestHttpServer::Targets() const
{
    std::vector<std::string> targets;
    // Requests returns a copy made under the lock, so no lock is held while looping here.
    for (const Request& r : Requests())
        targets.push_back(r.target);
    return targets;
}

int TestHttpServer::Count(const std::string& target) const
{
    int n = 0;
    for (const Request& r : Requests())
        n += r.target == target;
    return n;
}

Answer TestHttpServer::Pick(const std::string& target)
{
    std::lock_guard lock(mutex_);
    const auto found = routes_.find(target);
    // A target with no route, or an empty series, gets a 404 page.
    if (found == routes_.end() || found->second.empty())
        return Answer{404, "<html><body>404 Not Found</body></html>", Answer::Kind::Normal, {}};
    std::size_t& index = used_[target];
    // The index is clamped to the last answer: with two answers, the first three requests get the
    // first, the second and the second again.
    const Answer answer = found->second[std::min(index, found->second.size() - 1)];
    ++index;
    return answer;
}

void TestHttpServer::Serve()
{
    while (!stop_) {
        pollfd p {listener_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        // Connections are served one after another, so a silent or trickling answer delays every
        // later client.
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        Handle(client);
        ::close(client);
    }
}

void TestHttpServer::Handle(int client)
{
    std::string head;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Reads until the blank line that ends the head, for at most 5 s; a peer that closes or errors
    // first gets no answer. Any request body is never read.
    while (head.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline && !stop_) {
        pollfd p {client, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    const auto firstSpace = head.find(' ');
    // The target is the text between the first two spaces of the request line.
    const auto secondSpace = head.find(' ', firstSpace + 1);
    if (firstSpace == std::string::npos || secondSpace == std::string::npos)
        return;
    Request request;
    request.target = head.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    request.userAgent = HeaderValue(head, "user-agent");
    {
        std::lock_guard lock(mutex_);
        // The request is recorded before the answer is picked, so silent and failed answers still
        // count.
        requests_.push_back(request);
    }
    const Answer answer = Pick(request.target);
    if (answer.kind == Answer::Kind::Silent) {
        // Holds the connection without a byte until the client gives up (bounded).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        // Reads and drops whatever the client sends, ending when it closes, when stop_ is set, or
        // after 8 s.
        while (!stop_ && std::chrono::steady_clock::now() < until) {
            pollfd p {client, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                char buffer[256];
                if (::recv(client, buffer, sizeof buffer, 0) <= 0)
                    return;
            }
        }
        return;
    }
    std::string response = "HTTP/1.1 " + std::to_string(answer.status) + " " + Reason(answer.status) + "\r\n";
    // Truncated claims 1000 bytes beyond the body, so the client sees the connection close early.
    const std::size_t length = answer.body.size() + (answer.kind == Answer::Kind::Truncated ? 1000 : 0);
    response += "Content-Length: " + std::to_string(length) + "\r\n";
    if (!answer.location.empty())
        response += "Location: " + answer.location + "\r\n";
    response += "Connection: close\r\n\r\n";
    if (answer.kind != Answer::Kind::Trickle) {
        SendAll(client, response + answer.body);
        return;
    }
    if (!SendAll(client, response))
        return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The last piece may be shorter than trickleBytes; the whole trickle stops after 20 s or on
    // stop_.
    for (std::size_t at = 0; at < answer.body.size() && !stop_ && std::chrono::steady_clock::now() < until;
         at += answer.trickleBytes) {
        if (!SendAll(client, answer.body.substr(at, answer.trickleBytes)))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(answer.trickleMs));
    }
}

} // namespace update_test
