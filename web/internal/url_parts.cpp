// SPDX-License-Identifier: MIT
#include "web/internal/url_parts.h"

#include "web/internal/text_ops.h"

namespace vorlane {
namespace {

int Length(const Text& text) { return static_cast<int>(text.size()); }

// The host (with any port) between the scheme and the first "/"; no scheme counts as http.
Text HostAfterScheme(Text url) {
  if (TextRight(url, 1) != "/") url += "/";
  if (TextLeft(url, 8) == "https://") return TextBetween(url, "https://", "/");
  if (FindText(url, "http://") == -1) url = "http://" + url;
  return TextBetween(url, "http://", "/");
}

// The last two labels; a port on the last label stays attached.
Text LastTwoLabels(const Text& host) {
  const TextList labels = SplitText(host, ".");
  if (labels.size() <= 1) return host;
  return labels[labels.size() - 2] + "." + labels.back();
}

// The host cut down by counting dots from its end: levels + 1 labels for a root domain, else
// levels + 2; a host with too few dots stays whole.
Text HostByLevels(Text host, bool rootDomain, int levels) {
  host = ReplaceText(host, "http://");
  host = ReplaceText(host, "https://");
  const int slash = FindText(host, "/");
  if (slash != -1) host = TextLeft(host, slash - 1);

  const int length = Length(host);
  int p = length;
  // Each step finds a dot strictly before the last one, so the loop ends once none is left,
  // whatever the count.
  for (int step = 0; step < levels && p != -1; ++step) p = FindLast(host, ".", p);
  const int q = FindLast(host, ".", p);
  if (rootDomain) return TextRight(host, length - q);
  if (q == -1) return host;
  const int r = FindLast(host, ".", q);
  return r == -1 ? host : TextRight(host, length - r);
}

}  // namespace

Text UrlHost(const Text& url, bool rootDomain, bool keepPort, std::optional<int> levels) {
  Text host = ToLowerAscii(url);
  if (levels.has_value()) {
    host = HostByLevels(host, rootDomain, *levels);
  } else {
    host = HostAfterScheme(host);
    if (rootDomain) host = LastTwoLabels(host);
  }
  if (keepPort) return host;
  const int colon = FindText(host, ":");
  return colon == -1 ? host : TextLeft(host, colon - 1);
}

int UrlPort(const Text& url) {
  const Text host = UrlHost(url, false, true);
  const int colon = FindLast(host, ":");
  if (colon != -1) return TextToInt(TextRight(host, Length(host) - colon));
  return ToLowerAscii(TextLeft(url, 5)) == "https" ? 443 : 80;
}

Text UrlPath(const Text& url) {
  const int hostAt = FindText(url, UrlHost(url), 1, true);
  const int slash = FindText(url, "/", hostAt, true);
  if (slash <= 0) return "/";
  return TextRight(url, Length(url) - slash + 1);
}

}  // namespace vorlane
