#pragma once
// The updater's one way to the network: a plain GET of one address, the answer handed
// over block by block. The run takes an HttpClient so tests can use their own.

#include <cstddef>
#include <functional>
#include <string>

namespace update {

struct HttpResult {
    enum class Outcome {
        CannotOpen,   // no connection, refused address or scheme, or no answer in time
        Complete,     // the whole answer was received
        Cancelled,    // the caller asked to stop
        SinkFailed,   // the caller could not take a block
        Interrupted,  // the answer broke off or stalled
    };
    Outcome outcome = Outcome::CannotOpen;
    long status = 0;       // the HTTP status when an answer came
    std::string error;     // a short reason for the log
};

class HttpClient {
public:
    // Takes one received block; false stops the transfer (SinkFailed).
    using BlockSink = std::function<bool(const char* data, std::size_t size)>;
    // Called often during the transfer, also while nothing arrives; false cancels it.
    using KeepGoing = std::function<bool()>;

    virtual ~HttpClient() = default;
    virtual HttpResult Get(const std::string& url, const BlockSink& sink, const KeepGoing& keepGoing) = 0;
};

} // namespace update
