// SPDX-License-Identifier: MIT
#include "regex/internal/re2_pattern.h"

#include <algorithm>
#include <string>
#include <vector>

#include "regex/internal/match_collection.h"
#include "regex/internal/next_search_start.h"
#include "regex/internal/pcre2_match_context.h"
#include "regex/internal/re2_translation.h"
#include "regex/internal/search_path.h"
#include "regex/internal/utf8_subject.h"

namespace vorlane {
namespace {

re2::RE2::Options Re2Options(bool ignoreCase) {
  re2::RE2::Options options;
  options.set_encoding(re2::RE2::Options::EncodingUTF8);
  options.set_case_sensitive(!ignoreCase);
  options.set_max_mem(kRe2Memory);
  options.set_log_errors(false);  // a pattern RE2 declines is no error: the other engine runs it
  return options;
}

// The groups of a long match that RE2 has found (ChooseGroupsFinder), from PCRE2's JIT code
// anchored at the match's start, with a match limit in proportion to the match's length, so that
// the work stays linear: RE2 gives the groups of such a match with its slowest engine.
// Both engines read the pattern alike, so PCRE2 ends where RE2 does; should it end elsewhere, or
// reach the limit, RE2 finds the groups itself.
class LongMatchGroups {
 public:
  LongMatchGroups(const Pcre2Pattern* code, std::u16string_view subject)
      : code_(code), subject_(subject) {}

  // Start and end of the match, then of each group, in UTF-16 units, into `units`.
  bool Find(std::size_t start, std::size_t end, std::span<std::size_t> units) {
    pcre2_match_context* const context = ThreadMatchContext();
    if (code_ == nullptr || context == nullptr) return false;
    if (!matchData_) {
      matchData_.reset(pcre2_match_data_create_from_pattern(code_->code.get(), nullptr));
      if (!matchData_) return false;
    }
    const MatchLimitInContext limit(context,
                                    kLongMatchWorkPerUnit * (end - start) + kLongMatchWorkToStart);
    const int rc = pcre2_match(code_->code.get(), Pcre2Units(subject_), subject_.size(), start,
                               PCRE2_ANCHORED | PCRE2_NO_UTF_CHECK, matchData_.get(), context);
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData_.get());
    if (rc <= 0 || ovector[0] != start || ovector[1] != end) return false;
    std::copy_n(ovector, units.size(), units.begin());  // PCRE2_UNSET is kUnset
    return true;
  }

 private:
  const Pcre2Pattern* code_;
  std::u16string_view subject_;
  Pcre2MatchData matchData_;
};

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

  // The match `whole` with its groups from `groups`; empty when those cannot be had, and then
  // nothing has moved.
  std::span<const std::size_t> FromPcre2(re2::StringPiece whole, LongMatchGroups& groups) {
    const Utf16OffsetWalker before = walker_;
    bytes_[0] = static_cast<std::size_t>(whole.data() - text_.data());
    bytes_[1] = bytes_[0] + whole.size();
    const std::size_t start = walker_.UnitsAt(bytes_[0]);
    const std::size_t end = walker_.UnitsAt(bytes_[1]);
    if (!groups.Find(start, end, units_)) {
      walker_ = before;
      return {};
    }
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

std::shared_ptr<const Re2Pattern> CompileRe2Pattern(std::u16string_view pattern,
                                                    std::uint32_t options) {
  auto compiled = std::make_shared<Re2Pattern>();
  const bool ignoreCase = (options & PCRE2_CASELESS) != 0;
  const std::optional<Re2Translation> translation =
      TranslateForRe2(pattern, ignoreCase, (options & PCRE2_MULTILINE) != 0);
  if (!translation) return compiled;
  auto re2 = std::make_unique<const re2::RE2>(translation->pattern, Re2Options(ignoreCase));
  if (!re2->ok()) return compiled;
  compiled->groupCount = re2->NumberOfCapturingGroups();
  compiled->lineAnchors = translation->lineAnchors;
  compiled->re2 = std::move(re2);
  return compiled;
}

bool Re2MatchLoop(const Re2Pattern& pattern, const Pcre2Pattern* pcre2, std::u16string_view subject,
                  bool global, const MatchSink& onMatch, GroupsFoundBy& groupsFoundBy,
                  std::size_t startUnit) {
  // Lives for this search only; the caller keeps the UTF-16 text.
  const std::string utf8 = Utf8OfUtf16(subject);
  const re2::StringPiece text(utf8);
  const auto groups = static_cast<std::size_t>(pattern.groupCount);
  std::vector<re2::StringPiece> pieces(groups + 1);
  MatchOffsets offsets(utf8, groups);
  LongMatchGroups longMatchGroups(pcre2, subject);
  // The whole text stays RE2's context, so that anchors and word boundaries at the start read
  // what stands before it.
  std::size_t start = Utf8Size(subject.substr(0, std::min(startUnit, subject.size())));
  while (start <= text.size()) {
    // The match alone first: RE2's DFAs find where it starts and ends, in linear time.
    if (!pattern.re2->Match(text, start, text.size(), re2::RE2::UNANCHORED, pieces.data(), 1)) {
      break;
    }
    std::span<const std::size_t> found;
    const GroupsFinder finder = ChooseGroupsFinder(groups, pieces[0].size());
    if (finder == GroupsFinder::kPcre2ThenRe2) {
      found = offsets.FromPcre2(pieces[0], longMatchGroups);
      ++(found.empty() ? groupsFoundBy.re2AfterPcre2 : groupsFoundBy.pcre2);
    }
    if (found.empty()) {
      if (finder != GroupsFinder::kNoGroups) {
        // The groups of the match just found: RE2 finds the same match again within its bounds.
        const re2::StringPiece whole = pieces[0];
        const auto at = static_cast<std::size_t>(whole.data() - text.data());
        if (!pattern.re2->Match(text, at, at + whole.size(), re2::RE2::ANCHOR_BOTH, pieces.data(),
                                static_cast<int>(pieces.size()))) {
          std::fill(pieces.begin(), pieces.end(), re2::StringPiece());
          pieces[0] = whole;
        }
      }
      found = offsets.InUnits(pieces);
      ++groupsFoundBy.re2;
    }
    if (!onMatch(found)) return false;
    if (!global) break;
    start = NextSearchStart(std::string_view(utf8), start, offsets.Byte(0), offsets.Byte(1));
  }
  return true;
}

}  // namespace vorlane
