#pragma once
// HTTP GET through libcurl: only http and https, certificates verified, no redirect from
// https to plain http, the proxy of the environment, the agent name "Start", blocks of
// 49,152 bytes, and time limits so neither a silent nor a trickling server can hold the
// caller for long.

#include "update/HttpClient.h"

namespace update {

class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(HttpTimeouts timeouts = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    HttpResult Get(const std::string& url, const BlockSink& sink, const KeepGoing& keepGoing,
                   int maxSeconds) override;

    static constexpr long kBlockSize = 0xC000;

private:
    HttpTimeouts timeouts_;
};

} // namespace update
