// SPDX-License-Identifier: MIT
#include "web/internal/http_transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "web/http_lifecycle.h"
#include "web/internal/abortable_transfer.h"
#include "web/internal/automatic_cookie_store.h"
#include "web/internal/connection_reuse.h"
#include "web/internal/curl_handles.h"
#include "web/internal/http_redirect.h"

namespace vorlane {

// The transfer.

namespace {

// Long enough not to spin; AbortAllTransfers wakes the wait at once, and libcurl shortens it
// for its own timers.
constexpr int kPollMilliseconds = 1000;

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* response) {
  const std::size_t total = size * count;
  return static_cast<HttpResponse*>(response)->AddHeaderLine(std::string_view(data, total)) ? total
                                                                                            : 0;
}

struct BodySink {
  CURL* easy;
  HttpResponse* response;
};

// Returning less than was given ends the transfer: that is how the body cap cuts it.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* sink) {
  const auto& [easy, response] = *static_cast<BodySink*>(sink);
  curl_off_t announced = -1;
  curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  const std::size_t total = size * count;
  const std::size_t expected = announced > 0 ? static_cast<std::size_t>(announced) : 0;
  return response->AddBody(std::string_view(data, total), expected) ? total : 0;
}

int OnProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return TransfersAborted() ? 1 : 0;
}

// Collects the outcome of a run of curl_easy_setopt calls: the first failure, else CURLE_OK.
// Every value must have the type the option takes (long, not int, for numbers).
class Options {
 public:
  explicit Options(CURL* easy) : easy_(easy) {}
  template <typename Value>
  Options& Set(CURLoption option, Value value) {
    if (code_ == CURLE_OK) code_ = curl_easy_setopt(easy_, option, value);
    return *this;
  }
  CURLcode Code() const { return code_; }

 private:
  CURL* easy_;
  CURLcode code_ = CURLE_OK;
};

CurlList MakeList(const std::vector<std::string>& lines) {
  CurlList list;
  for (const auto& line : lines) {
    if (!AppendCurlLine(list, line.c_str())) return {};
  }
  return list;
}

// The lists a transfer points libcurl at; they must live until it ends.
struct HopLists {
  HopLists(const HttpHop& hop, const HttpSettings& settings)
      : headers(MakeList(hop.headerLines)), resolve(MakeList(settings.resolveEntries)) {}

  bool Made(const HttpHop& hop, const HttpSettings& settings) const {
    return (headers || hop.headerLines.empty()) && (resolve || settings.resolveEntries.empty());
  }

  CurlList headers;
  CurlList resolve;
};

void SetMethod(Options& options, const HttpHop& hop, HttpResponse& response) {
  const bool withBody = hop.body != nullptr && (hop.verb == "POST" || !hop.body->empty());
  if (!withBody) {
    if (hop.verb == "GET") options.Set(CURLOPT_HTTPGET, 1L);
    if (hop.verb == "HEAD") options.Set(CURLOPT_NOBODY, 1L);
    return;
  }
  // A body makes libcurl post it, with the request line's verb set apart. NOBODY would drop the
  // body of a HEAD, so the response's head ends that transfer instead.
  if (hop.verb == "HEAD") response.StopAfterHead();
  options.Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.body->size()))
      .Set(CURLOPT_POSTFIELDS,
           hop.body->empty() ? "" : reinterpret_cast<const char*>(hop.body->data()));
  if (hop.verb != "POST") options.Set(CURLOPT_CUSTOMREQUEST, hop.verb.c_str());
}

CURLcode Configure(CURL* easy, const HttpHop& hop, const HttpSettings& settings,
                   const SharedTransferState& shared, const HopLists& lists, HttpResponse& response,
                   BodySink& sink) {
  curl_slist* const headers = lists.headers.get();
  const CurlList& resolve = lists.resolve;
  Options options(easy);
  options.Set(CURLOPT_URL, hop.url.c_str())
      .Set(CURLOPT_PROTOCOLS_STR, "http,https")
      .Set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https")
      .Set(CURLOPT_FOLLOWLOCATION, 0L)
      .Set(CURLOPT_HTTP_VERSION,
           static_cast<long>(hop.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1))
      .Set(CURLOPT_NOSIGNAL, 1L)
      .Set(CURLOPT_MAXAGE_CONN, static_cast<long>(kKeptConnectionIdleTime.count()))
      .Set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeout.count()))
      .Set(CURLOPT_LOW_SPEED_LIMIT, 1L)
      .Set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.stallTimeout.count()))
      .Set(CURLOPT_SSL_VERIFYPEER, 1L)
      .Set(CURLOPT_SSL_VERIFYHOST, 2L)
      .Set(CURLOPT_USERAGENT, hop.agent.c_str())
      .Set(CURLOPT_HTTPHEADER, headers)
      .Set(CURLOPT_PROXY, hop.proxy ? hop.proxy->c_str() : "")
      .Set(CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP))
      .Set(CURLOPT_NOPROXY, hop.proxyBypass.c_str())
      .Set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L)
      .Set(CURLOPT_SHARE, shared.share.get())
      .Set(CURLOPT_HEADERFUNCTION, &OnHeader)
      .Set(CURLOPT_HEADERDATA, &response)
      .Set(CURLOPT_WRITEFUNCTION, &OnBody)
      .Set(CURLOPT_WRITEDATA, &sink)
      .Set(CURLOPT_XFERINFOFUNCTION, &OnProgress)
      .Set(CURLOPT_NOPROGRESS, 0L);
  if (resolve) options.Set(CURLOPT_RESOLVE, resolve.get());
  SetMethod(options, hop, response);
  if (options.Code() != CURLE_OK) return options.Code();
  return shared.certificates.UseFor(easy);
}

CURLcode RunToEnd(CURLM* multi, CURL* easy) {
  for (;;) {
    if (TransfersAborted()) return CURLE_ABORTED_BY_CALLBACK;
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) return CURLE_RECV_ERROR;
    if (running == 0) break;
    if (curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr) != CURLM_OK) {
      return CURLE_RECV_ERROR;
    }
  }
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy) return message->data.result;
  }
  return CURLE_RECV_ERROR;
}

// The only abort of ours is AbortAllTransfers, through the progress callback or before a run.
HttpTransferCause CauseOf(CURLcode code) { return {code, code == CURLE_ABORTED_BY_CALLBACK}; }

HttpHopResult Failed(CURLcode code) {
  HttpHopResult result;
  result.cause = CauseOf(code);
  return result;
}

// The automatic cookie store's cookies handed to the transfer's own engine, and its changes
// merged back when it ends. A transfer with cookies of the caller's has no engine at all.
class CookieExchange {
 public:
  CookieExchange(CURL* easy, bool automatic)
      : easy_(easy),
        automatic_(automatic),
        given_(automatic ? TheAutomaticCookieStore().Lines() : std::vector<std::string>()) {}

  CURLcode Fill() const { return automatic_ ? FillCookieEngine(easy_, given_) : CURLE_OK; }

  // Also after a failed transfer: a cookie a redirect or a cut response set was set.
  void MergeBack() const {
    if (!automatic_) return;
    if (const auto kept = CookieEngineLines(easy_)) {
      TheAutomaticCookieStore().MergeChanges(given_, *kept);
    }
  }

 private:
  CURL* easy_;
  bool automatic_;
  std::vector<std::string> given_;
};

}  // namespace

HttpHopResult PerformHttpHop(const HttpHop& hop, const HttpSettings& settings,
                             HttpResponse& response) {
  if (TransfersAborted()) return Failed(CURLE_ABORTED_BY_CALLBACK);
  // libcurl takes an empty proxy name for a direct connection; an entry without a host names a
  // proxy that cannot be reached, and the request must not go round it.
  if (hop.proxy && hop.proxy->empty()) return Failed(CURLE_COULDNT_RESOLVE_PROXY);
  const SharedTransferState& shared = SharedStateFor(settings);
  CurlEasy easy(curl_easy_init());
  CURLM* const multi = ThreadConnections(shared, SchemeOf(hop.url));
  const HopLists lists(hop, settings);
  BodySink sink{easy.get(), &response};
  if (!easy || !multi || !lists.Made(hop, settings)) return Failed(CURLE_FAILED_INIT);
  const CookieExchange cookies(easy.get(), hop.automaticCookies);
  CURLcode code = Configure(easy.get(), hop, settings, shared, lists, response, sink);
  if (code == CURLE_OK) code = cookies.Fill();
  if (code != CURLE_OK) return Failed(code);
  {
    const CurlMultiAttachment attachment(multi, easy.get());
    if (!attachment.Attached()) return Failed(CURLE_FAILED_INIT);
    const AbortableTransfer abortable(multi);
    code = RunToEnd(multi, easy.get());
  }
  cookies.MergeBack();
  // A HEAD with a body is ended at its head on purpose: that is a whole response.
  const bool endedAtHead = code == CURLE_WRITE_ERROR && response.StoppedAfterHead();
  HttpHopResult result;
  result.cause = CauseOf(endedAtHead ? CURLE_OK : code);
  curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &result.status);
  if (result.status >= 300 && result.status < 400 && response.HeadComplete()) {
    result.redirectUrl = RedirectTarget(hop.url, response.HeaderBlock());
  }
  return result;
}

}  // namespace vorlane
