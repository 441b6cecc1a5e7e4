// SPDX-License-Identifier: MIT
// Address splitting and cookie handling against their plain models, with the options chosen by
// the fuzzer. Input: settings (counted), address, header block, cookie string, new cookie string,
// separator, zero-separated.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/text_model.h"
#include "fuzz/web_model.h"
#include "web/internal/cookies.h"
#include "web/internal/text_ops.h"
#include "web/internal/url_parts.h"

namespace vorlane::fuzz {
namespace {

// The plain merge compares every pair with every other; beyond this many it takes too long.
constexpr std::size_t kMaxModelPairs = 300;

void CheckAddress(const Text& url, Dials& dials) {
  const bool rootDomain = dials.Flag();
  const bool keepPort = dials.Flag();
  std::optional<int> levels;
  // levels is absent half the time. Otherwise it is a small value, or INT32_MAX or INT32_MAX - 1,
  // to run the loop over levels far past any dot.
  if (dials.Flag()) levels = dials.Flag() ? dials.Small() : INT32_MAX - (dials.Byte() & 1);
  const Text host = UrlHost(url, rootDomain, keepPort, levels);
  FUZZ_CHECK(host == model::UrlHost(url, rootDomain, keepPort, levels));
  // Beyond matching the model, the host is lower case, has no colon when the port is dropped, and
  // without levels a root domain keeps at most two dot-separated pieces.
  FUZZ_CHECK(ToLowerAscii(host) == host);
  if (!keepPort) FUZZ_CHECK(model::FindText(host, ":", 0, false) == -1);
  if (rootDomain && !levels) FUZZ_CHECK(model::SplitText(host, ".").size() <= 2);

  FUZZ_CHECK(UrlPort(url) == model::UrlPort(url));
  const Text path = UrlPath(url);
  FUZZ_CHECK(path == model::UrlPath(url));
  // The path is never empty and always starts with a slash. It is either the default "/" or a
  // suffix of the address.
  FUZZ_CHECK(!path.empty() && path.front() == '/');
  FUZZ_CHECK(path == "/" || (path.size() <= url.size() &&
                             url.compare(url.size() - path.size(), path.size(), path) == 0));
}

void CheckCookieLists(const Text& cookies, const Text& separator) {
  const Text distinct = JoinDistinct(cookies, separator);
  FUZZ_CHECK(distinct == model::JoinDistinct(cookies, separator));
  const TextList pairs = SplitText(cookies, ";");
  // Each check below searches the whole list once per pair, so long lists stop after the join
  // check.
  if (pairs.size() > kMaxModelPairs) return;
  for (const Text& pair : pairs) {
    const Text name = CookieName(pair);
    FUZZ_CHECK(name == model::CookieName(pair));
    // Each name was taken from a pair of this same list, so it has to be found.
    FUZZ_CHECK(HasCookieName(pairs, name));
    const int index = IndexInList(pairs, pair);
    // The first entry equal to the pair.
    FUZZ_CHECK(std::find(pairs.begin(), pairs.end(), pair) - pairs.begin() == index - 1);
  }
  // An empty list holds no name and gives -1 for any entry.
  FUZZ_CHECK(!HasCookieName({}, separator));
  FUZZ_CHECK(IndexInList({}, separator) == -1);
}

void CheckMerge(const Text& cookiesBefore, const Text& newBefore) {
  Text cookies = cookiesBefore;
  Text newCookies = newBefore;
  // MergeCookies rewrites both arguments in place. It returns the new cookies string, and it
  // strips the spaces from the new-cookie string.
  const Text returned = MergeCookies(cookies, newCookies);
  FUZZ_CHECK(returned == cookies);
  FUZZ_CHECK(newCookies == RemoveSpaces(newBefore));
  // No deleted cookie and no repeated pair survives a merge.
  const TextList pairs = SplitText(cookies, "; ");
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    FUZZ_CHECK(TextRight(pairs[i], 8) != "=deleted");
    FUZZ_CHECK(std::find(pairs.begin(), pairs.begin() + i, pairs[i]) == pairs.begin() + i);
  }
  // The model's merge is only run under the pair cap.
  if (SplitText(cookiesBefore, ";").size() + SplitText(newBefore, ";").size() > kMaxModelPairs) {
    return;
  }
  Text modelCookies = cookiesBefore;
  Text modelNew = newBefore;
  model::MergeCookies(modelCookies, modelNew);
  FUZZ_CHECK(cookies == modelCookies);
  FUZZ_CHECK(newCookies == modelNew);
}

}  // namespace
}  // namespace vorlane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlane;
  using namespace vorlane::fuzz;
  FuzzFields fields(data, size);
  Dials dials(fields.NextCounted());
  const Text url = fields.Next();
  const Text headerBlock = fields.Next();
  const Text cookies = fields.Next();
  const Text newCookies = fields.Next();
  const Text separator = fields.Next();

  CheckAddress(url, dials);
  const Text fromHeaders = CookiesFromHeaders(headerBlock);
  FUZZ_CHECK(fromHeaders == model::CookiesFromHeaders(headerBlock));
  // An empty separator field falls back to "; ", the cookie join.
  CheckCookieLists(cookies, separator.empty() ? Text("; ") : separator);
  CheckMerge(cookies, newCookies);
  // A second merge takes the cookies the header block yields, so its input has the form of real
  // header output.
  CheckMerge(cookies, fromHeaders);
  return 0;
}
