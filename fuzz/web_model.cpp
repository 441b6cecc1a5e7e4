// SPDX-License-Identifier: MIT
#include "fuzz/web_model.h"

#include <algorithm>

#include "fuzz/text_model.h"

namespace vorlane::fuzz::model {
namespace {

// Returns the size as an int for the 1-based position arithmetic below.
int Length(const Text& text) { return static_cast<int>(text.size()); }

Text DropLast(const Text& text, std::size_t count) {
  // Dropping more than the size leaves an empty text.
  return text.substr(0, text.size() >= count ? text.size() - count : 0);
}

bool HasName(const TextList& pairs, const Text& name) {
  return std::any_of(pairs.begin(), pairs.end(),
                     [&](const Text& pair) { return CookieName(pair) == name; });
}

}  // namespace

Text UrlHost(const Text& url, bool rootDomain, bool keepPort, std::optional<int> levels) {
  Text work = ToLowerAscii(url);
  if (!levels) {
    if (TextRight(work, 1) != "/") work += "/";
    if (TextLeft(work, 8) == "https://") {
      work = TextBetween(work, "https://", "/", 0, false);
    } else {
      if (FindText(work, "http://", 0, false) == -1) work = "http://" + work;
      work = TextBetween(work, "http://", "/", 0, false);
    }
    if (rootDomain) {
      const TextList pieces = SplitText(work, ".");
      // SplitText drops only a trailing empty piece, so "a.b.example.org" keeps "example.org".
      if (pieces.size() > 1) work = pieces[pieces.size() - 2] + "." + pieces.back();
    }
  } else {
    // Every scheme string is removed, not just a prefix, and the host is cut at the first slash.
    work = ReplaceText(work, "http://", "", false);
    work = ReplaceText(work, "https://", "", false);
    const int slash = FindText(work, "/", 0, false);
    if (slash != -1) work = TextLeft(work, slash - 1);
    const int length = Length(work);
    int p = length;
    // Each step moves p to the dot before the previous one. For "x.y.z.com" with one level, p is 6
    // and q is 4. Without a root domain, r is 2 and the host is "y.z.com"; with a root domain it
    // is "z.com".
    for (int i = 0; i < *levels; ++i) {
      if (p != -1) p = FindLast(work, ".", p, false);
      if (p == -1) break;
    }
    // Once p is -1, FindLast gets a before value of -1, which is at most 1, so q is -1 too. Then
    // TextRight(length + 1) keeps the whole host.
    const int q = FindLast(work, ".", p, false);
    if (rootDomain) {
      work = TextRight(work, length - q);
    } else if (q != -1) {
      const int r = FindLast(work, ".", q, false);
      if (r != -1) work = TextRight(work, length - r);
    }
  }
  if (keepPort) return work;
  const int colon = FindText(work, ":", 0, false);
  // The port is cut at the first colon.
  return colon == -1 ? work : TextLeft(work, colon - 1);
}

int UrlPort(const Text& url) {
  const Text host = UrlHost(url, false, true, std::nullopt);
  const int p = FindLast(host, ":", std::nullopt, false);
  // The text after the last colon is parsed, so "h:8080" gives 8080 and "h:" gives 0. With no
  // colon, the port is 443 when the address starts with "https" in any case, and 80 otherwise.
  if (p != -1) return TextToInt(TextRight(host, Length(host) - p));
  return ToLowerAscii(TextLeft(url, 5)) == "https" ? 443 : 80;
}

Text UrlPath(const Text& url) {
  const int a = FindText(url, UrlHost(url, false, false, std::nullopt), 1, true);
  const int b = FindText(url, "/", a == -1 ? 1 : a, true);
  return b <= 0 ? Text("/") : TextRight(url, Length(url) - b + 1);
}

Text CookiesFromHeaders(const Text& headerBlock) {
  Text result;
  for (const Text& line : SplitText(headerBlock, "\r\n")) {
    // A line is taken when it holds "Set-Cookie" anywhere, matched with case. With a semicolon,
    // the text between "Set-Cookie:" and the next ';' is kept; otherwise only the prefix is
    // removed, without case.
    if (FindText(line, "Set-Cookie", 0, false) == -1) continue;
    const Text piece = FindText(line, ";", 0, false) != -1
                           ? TextBetween(line, "Set-Cookie:", ";", 0, false)
                           : ReplaceText(line, "Set-Cookie:", "", true);
    result += TrimSpaces(piece) + "; ";
  }
  return DropLast(result, 2);
}

// New pairs come first, and an old pair is kept only when no new pair has its name. Pairs ending
// in "=deleted" are then dropped, along with repeats. For cookies "a=1; b=2" and new "b=3", the
// result is "b=3; a=1".
Text MergeCookies(Text& cookies, Text& newCookies) {
  cookies = RemoveSpaces(cookies);
  newCookies = RemoveSpaces(newCookies);
  const TextList old = SplitText(cookies, ";");
  TextList merged = SplitText(newCookies, ";");
  for (const Text& pair : old) {
    if (!HasName(merged, CookieName(pair))) merged.push_back(pair);
  }
  Text text;
  for (const Text& pair : merged) {
    if (TextRight(pair, 8) != "=deleted") text += pair + "; ";
  }
  cookies = JoinDistinct(DropLast(text, 2), "; ");
  return cookies;
}

Text CookieName(const Text& pair) {
  const int p = FindText(pair, "=", 0, false);
  // A pair without '=' is its own name, after trimming.
  return TrimSpaces(p == -1 ? pair : TextLeft(pair, p - 1));
}

// Only the first of equal pieces is kept, in order. An empty separator leaves the text whole,
// since SplitText returns it as one piece and nothing is dropped.
Text JoinDistinct(const Text& text, const Text& separator) {
  TextList seen;
  Text result;
  for (const Text& piece : SplitText(text, separator)) {
    if (std::find(seen.begin(), seen.end(), piece) != seen.end()) continue;
    seen.push_back(piece);
    result += piece + separator;
  }
  return DropLast(result, separator.size());
}

}  // namespace vorlane::fuzz::model
