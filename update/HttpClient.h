#pragma once
// The updater's one way to the network: a plain GET of one address, the answer handed
// over block by block. The run takes an HttpClient so tests can use their own.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace update {

struct HttpResult {
    enum class Outcome {
        CannotOpen,   // no connection, refused address or scheme, no answer in time, or past the deadline
        Complete,     // the whole answer was received
        Cancelled,    // the caller asked to stop
        SinkFailed,   // the caller could not take a block
        Interrupted,  // the answer broke off, came too slowly or ran past its time
    };
    Outcome outcome = Outcome::CannotOpen;
    long status = 0;       // the HTTP status when an answer came
    std::string error;     // a short reason for the log
};

// The time limits of a client's requests.
struct HttpTimeouts {
    long connectSeconds = 15;    // to open the connection
    long stallSeconds = 30;      // the window of the low-speed limit
    long lowSpeedBytes = 512;    // fewer bytes a second than this over the window end the transfer
    long transferSeconds = 1800; // one request as a whole
    // Every request of the client ends by then (a check run's whole bound).
    std::optional<std::chrono::steady_clock::time_point> deadline;
};

class HttpClient {
public:
    // Takes one received block; false stops the transfer (SinkFailed).
    using BlockSink = std::function<bool(const char* data, std::size_t size)>;
    // Called often during the transfer, also while nothing arrives; false cancels it.
    using KeepGoing = std::function<bool()>;

    virtual ~HttpClient() = default;
    // maxSeconds bounds this request as a whole; 0 leaves the client's own bounds.
    virtual HttpResult Get(const std::string& url, const BlockSink& sink, const KeepGoing& keepGoing,
                           int maxSeconds) = 0;
};

} // namespace update
