// SPDX-License-Identifier: MIT
#include "regex/linear_pattern.h"

#include <algorithm>
#include <string>
#include <vector>

#include "regex/compiled_pattern.h"
#include "regex/match_collection.h"
#include "regex/re2_translation.h"
#include "regex/utf8_subject.h"

namespace vorlane {
namespace {

// Memory for RE2's program and its DFA state caches. When a cache fills, RE2 starts it again and,
// when that keeps happening, searches with a slower engine that is still linear in the text.
constexpr std::int64_t kRe2Memory = 64 << 20;

re2::RE2::Options Re2Options(bool ignoreCase) {
  re2::RE2::Options options;
  options.set_encoding(re2::RE2::Options::EncodingUTF8);
  options.set_case_sensitive(!ignoreCase);
  options.set_max_mem(kRe2Memory);
  options.set_log_errors(false);  // a pattern RE2 declines is no error: the other engine runs it
  return options;
}

// Where the global loop goes on, as the backtracking engine's does, in UTF-8 offsets: one
// character further after an empty match (a four-byte character is a whole surrogate pair).
std::size_t NextSearchStart(std::string_view text, std::size_t searchStart, std::size_t matchStart,
                            std::size_t matchEnd) {
  if (matchEnd > matchStart && matchEnd > searchStart) return matchEnd;
  const std::size_t at = std::max(matchEnd, searchStart);
  return at < text.size() ? at + Utf8Length(static_cast<unsigned char>(text[at])) : at + 1;
}

// The offsets of one match, from RE2's pieces of `text` to UTF-16 units. Offsets inside a match
// go in any order (groups nest and repeat), so they are walked to in order of place; the match
// starts at the first of them and ends at the last, and the next match starts no earlier.
class MatchOffsets {
 public:
  MatchOffsets(std::string_view text, std::size_t groups)
      : text_(text), walker_(text), bytes_(2 * (groups + 1)), units_(bytes_.size()) {
    order_.reserve(bytes_.size());
  }

  std::span<const std::size_t> InUnits(std::span<const re2::StringPiece> pieces) {
    order_.clear();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (pieces[i].data() == nullptr) {
        bytes_[2 * i] = bytes_[2 * i + 1] = MatchCollection::kUnset;
        continue;
      }
      bytes_[2 * i] = static_cast<std::size_t>(pieces[i].data() - text_.data());
      bytes_[2 * i + 1] = bytes_[2 * i] + pieces[i].size();
      order_.push_back(2 * i);
      order_.push_back(2 * i + 1);
    }
    std::sort(order_.begin(), order_.end(),
              [&](std::size_t a, std::size_t b) { return bytes_[a] < bytes_[b]; });
    std::fill(units_.begin(), units_.end(), MatchCollection::kUnset);
    for (const std::size_t slot : order_) units_[slot] = walker_.UnitsAt(bytes_[slot]);
    return units_;
  }

  std::size_t Byte(std::size_t slot) const { return bytes_[slot]; }

 private:
  std::string_view text_;
  Utf16OffsetWalker walker_;
  std::vector<std::size_t> bytes_;
  std::vector<std::size_t> units_;
  std::vector<std::size_t> order_;
};

}  // namespace

std::shared_ptr<const LinearPattern> CompileLinearPattern(std::u16string_view pattern,
                                                          std::uint32_t options) {
  auto compiled = std::make_shared<LinearPattern>();
  const bool ignoreCase = (options & PCRE2_CASELESS) != 0;
  const std::optional<Re2Translation> translation =
      TranslateForRe2(pattern, ignoreCase, (options & PCRE2_MULTILINE) != 0);
  // Whatever the backtracking engine rejects is rejected by the engine, whichever would run it.
  if (!translation || !Pcre2Accepts(pattern, options)) return compiled;
  auto re2 = std::make_unique<const re2::RE2>(translation->pattern, Re2Options(ignoreCase));
  if (!re2->ok()) return compiled;
  compiled->groupCount = re2->NumberOfCapturingGroups();
  compiled->lineAnchors = translation->lineAnchors;
  compiled->re2 = std::move(re2);
  return compiled;
}

bool ForEachLinearMatch(const LinearPattern& pattern, std::u16string_view subject, bool global,
                        const MatchSink& onMatch) {
  // Lives for this search only; the caller keeps the UTF-16 text.
  const std::string utf8 = Utf8OfUtf16(subject);
  const re2::StringPiece text(utf8);
  const auto groups = static_cast<std::size_t>(pattern.groupCount);
  std::vector<re2::StringPiece> pieces(groups + 1);
  MatchOffsets offsets(utf8, groups);
  std::size_t start = 0;
  while (start <= text.size()) {
    if (!pattern.re2->Match(text, start, text.size(), re2::RE2::UNANCHORED, pieces.data(),
                            static_cast<int>(pieces.size()))) {
      break;
    }
    if (!onMatch(offsets.InUnits(pieces))) return false;
    if (!global) break;
    start = NextSearchStart(utf8, start, offsets.Byte(0), offsets.Byte(1));
  }
  return true;
}

}  // namespace vorlane
