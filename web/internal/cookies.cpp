// SPDX-License-Identifier: MIT
#include "web/internal/cookies.h"

#include <string_view>
#include <unordered_set>

#include "web/internal/text_ops.h"

namespace vorlane {
namespace {

constexpr std::string_view kPairSeparator = "; ";

bool IsDeletedCookie(const Text& pair) { return TextRight(pair, 8) == "=deleted"; }

// The pair without its attributes (path, domain, expiry), which are dropped unread.
Text CookiePiece(const Text& line) {
  if (FindText(line, ";") != -1) return TrimSpaces(TextBetween(line, "Set-Cookie:", ";"));
  return TrimSpaces(ReplaceText(line, "Set-Cookie:", "", true));
}

Text DropLastBytes(const Text& text, std::size_t count) {
  return text.substr(0, text.size() >= count ? text.size() - count : 0);
}

}  // namespace

Text CookiesFromHeaders(const Text& headerBlock) {
  Text result;
  for (const Text& line : SplitText(headerBlock, "\r\n")) {
    if (FindText(line, "Set-Cookie") == -1) continue;
    result += CookiePiece(line);
    result += kPairSeparator;
  }
  return DropLastBytes(result, kPairSeparator.size());
}

Text MergeCookies(Text& cookies, Text& newCookies) {
  cookies = RemoveSpaces(cookies);
  newCookies = RemoveSpaces(newCookies);
  const TextList old = SplitText(cookies, ";");
  TextList merged = SplitText(newCookies, ";");

  // The names in `merged`, kept beside it so that many cookies do not make the merge quadratic.
  std::unordered_set<Text> mergedNames;
  for (const Text& pair : merged) mergedNames.insert(CookieName(pair));
  for (const Text& pair : old) {
    if (mergedNames.insert(CookieName(pair)).second) merged.push_back(pair);
  }

  Text kept;
  for (const Text& pair : merged) {
    if (IsDeletedCookie(pair)) continue;
    kept += pair;
    kept += kPairSeparator;
  }
  cookies = JoinDistinct(DropLastBytes(kept, kPairSeparator.size()), Text(kPairSeparator));
  return cookies;
}

Text CookieName(const Text& pair) {
  const int equals = FindText(pair, "=");
  return TrimSpaces(equals == -1 ? pair : TextLeft(pair, equals - 1));
}

bool HasCookieName(const TextList& pairs, const Text& name) {
  for (const Text& pair : pairs) {
    if (CookieName(pair) == name) return true;
  }
  return false;
}

Text JoinDistinct(const Text& text, const Text& separator) {
  // A set in place of a search of the list so far: the same pieces are kept, in linear time.
  std::unordered_set<std::string_view> seen;
  const TextList pieces = SplitText(text, separator);
  Text result;
  for (const Text& piece : pieces) {
    if (!seen.insert(piece).second) continue;
    result += piece;
    result += separator;
  }
  return DropLastBytes(result, separator.size());
}

int IndexInList(const TextList& list, const Text& item) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == item) return static_cast<int>(i) + 1;
  }
  return -1;
}

}  // namespace vorlane
