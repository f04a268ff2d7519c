/*
 * Performs HTTP and HTTPS GET requests with libcurl, streams the body into a caller's sink, and
 * lets a caller's predicate cancel the transfer. Get first works out the time left, the wire
 * address and the no-proxy list. It then sets up one easy handle whose write and progress
 * callbacks share a TransferState. Finally it turns the curl result, the response status and the
 * flags those callbacks set into an HttpResult outcome. libcurl's global setup runs once per
 * process, when the first client is constructed.
 */
#include "update/CurlHttpClient.h"

#include "update/PathFields.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace update {

namespace {

// Shared by both callbacks and by Get. It points at Get's arguments, so it is valid only during
// curl_easy_perform.
struct TransferState {
    const HttpClient::BlockSink* sink = nullptr;
    const HttpClient::KeepGoing* keepGoing = nullptr;
    bool sinkFailed = false;
    bool cancelled = false;
};

size_t OnData(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<TransferState*>(user);
    const size_t bytes = size * count;
    // Returning fewer bytes than were given makes curl abort the transfer, and the flag tells Get
    // why.
    if (!(*state->sink)(data, bytes)) {
        state->sinkFailed = true;
        return 0;
    }
    // Checked after each block; an empty keepGoing never cancels.
    if (state->keepGoing && *state->keepGoing && !(*state->keepGoing)()) {
        state->cancelled = true;
        return 0;
    }
    return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* state = static_cast<TransferState*>(user);
    // The progress callback also runs while no data arrives, so a cancel takes effect during
    // stalls too. Any nonzero return aborts the transfer.
    if (state->keepGoing && *state->keepGoing && !(*state->keepGoing)()) {
        state->cancelled = true;
        return 1;
    }
    return 0;
}

// Loopback addresses never go through a proxy; the rest follows no_proxy of the environment.
std::string NoProxyList()
{
    std::string list = "localhost,127.0.0.1,::1";
    // The lowercase variable wins when both are set.
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            list += ',';
            list += value;
            break;
        }
    }
    return list;
}

// Bytes that cannot stand in an address on the wire (blanks, controls, non-ASCII) are
// percent-encoded there; the server decodes them back to the same text.
std::string WireUrl(const std::string& url)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        // For example, a blank becomes %20 and byte 0xE9 becomes %E9. '%' is left as it is, so
        // escapes already in the address pass through unchanged.
        if (byte <= 0x20 || byte >= 0x7F || c == '"' || c == '<' || c == '>' || c == '`' || c == '{' || c == '}' ||
            c == '^' || c == '|') {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

void GlobalInit()
{
    static std::once_flag once;
    // Runs at most once, even when clients are constructed on several threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

CurlHttpClient::CurlHttpClient(HttpTimeouts timeouts) : timeouts_(timeouts)
{
    GlobalInit();
}

CurlHttpClient::~CurlHttpClient() = default;

// Milliseconds this request may take: the client's limit, the caller's, and what is left
// before the client's deadline; nothing when the deadline has passed.
static std::optional<long> RequestMilliseconds(const HttpTimeouts& timeouts, int maxSeconds)
{
    // For example, a 60 s transfer limit, a caller limit of 10 s and a deadline 4.5 s away give
    // 4500 ms. A maxSeconds of 0 or less sets no caller limit.
    long ms = timeouts.transferSeconds * 1000;
    if (maxSeconds > 0)
        ms = std::min(ms, static_cast<long>(maxSeconds) * 1000);
    if (timeouts.deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*timeouts.deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        ms = std::min(ms, static_cast<long>(left.count()));
    }
    return ms;
}

HttpResult CurlHttpClient::Get(const std::string& url, const BlockSink& sink, const KeepGoing& keepGoing, int maxSeconds)
{
    HttpResult result;
    const std::optional<long> milliseconds = RequestMilliseconds(timeouts_, maxSeconds);
    if (!milliseconds) {
        result.error = "past the deadline";
        return result;
    }
    // The handle is freed by the unique_ptr on every return path.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        result.error = "curl_easy_init failed";
        return result;
    }
    // The scheme is compared case-insensitively, and anything else is rejected before any option
    // is set.
    const bool secure = LowerAscii(url.substr(0, 8)) == "https://";
    const bool plain = LowerAscii(url.substr(0, 7)) == "http://";
    if (!secure && !plain) {
        result.error = "only http and https addresses are used";
        return result;
    }

    TransferState state;
    state.sink = &sink;
    state.keepGoing = &keepGoing;
    // curl writes its detailed message here on failure, so the buffer must outlive
    // curl_easy_perform.
    char errorText[CURL_ERROR_SIZE] = {};
    const std::string noProxy = NoProxyList();
    CURL* h = curl.get();
    const std::string wireUrl = WireUrl(url);
    curl_easy_setopt(h, CURLOPT_URL, wireUrl.c_str());
    // Restricts curl to these schemes, and the next option restricts redirects too.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect may stay on https or move up to it, never down to plain http.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Start");
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kBlockSize);
    curl_easy_setopt(h, CURLOPT_NOPROXY, noProxy.c_str());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, timeouts_.connectSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, *milliseconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, timeouts_.lowSpeedBytes);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, timeouts_.stallSeconds);
    // Keeps libcurl from using signals for its timeouts, which matters in a program with threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnData);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &state);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = curl_easy_perform(h);
    long status = 0;
    // The status stays 0 when no response arrived.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    result.status = status;
    // Complete is reported whatever the HTTP status, so callers read status for codes such as 404.
    if (code == CURLE_OK) {
        result.outcome = HttpResult::Outcome::Complete;
        return result;
    }
    // curl's detailed message is preferred over the generic text for the code.
    result.error = errorText[0] ? errorText : curl_easy_strerror(code);
    // The callback flags are checked first because their aborts also surface as curl errors. A
    // status of 0 means nothing answered, and any other status means a response began but broke
    // off.
    if (state.cancelled)
        result.outcome = HttpResult::Outcome::Cancelled;
    else if (state.sinkFailed)
        result.outcome = HttpResult::Outcome::SinkFailed;
    else if (status == 0)
        result.outcome = HttpResult::Outcome::CannotOpen;
    else
        result.outcome = HttpResult::Outcome::Interrupted;
    return result;
}

} // namespace update
