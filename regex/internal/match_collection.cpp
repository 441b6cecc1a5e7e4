// SPDX-License-Identifier: MIT
#include "regex/internal/match_collection.h"

#include <climits>
#include <utility>

namespace vorlane {

std::shared_ptr<const MatchCollection> MatchCollection::Make(
    std::shared_ptr<const std::u16string> subject, int groupCount, std::vector<std::size_t> offsets,
    bool complete) {
  // subject_ is never null because a null subject becomes an empty string, and a negative group
  // count is clamped to 0.
  if (!subject) subject = std::make_shared<const std::u16string>();
  return std::shared_ptr<const MatchCollection>(new MatchCollection(
      std::move(subject), groupCount < 0 ? 0 : groupCount, std::move(offsets), complete));
}

MatchCollection::MatchCollection(std::shared_ptr<const std::u16string> subject, int groupCount,
                                 std::vector<std::size_t> offsets, bool complete)
    : subject_(std::move(subject)),
      groupCount_(groupCount),
      offsets_(std::move(offsets)),
      complete_(complete) {}

int MatchCollection::Count() const {
  // With 2 groups a match takes 6 slots, so 12 offsets give 2 matches. Offsets that do not fill a
  // whole match are not counted.
  const std::size_t count = offsets_.size() / SlotsPerMatch();
  return count > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(count);
}

std::optional<Match> MatchCollection::Item(int index) const {
  if (index < 0 || index >= Count()) return std::nullopt;
  // shared_from_this works here only because the constructor is private and Make always creates
  // the object inside a shared_ptr.
  return Match(shared_from_this(), static_cast<std::size_t>(index));
}

std::u16string_view MatchCollection::Span(std::size_t match, std::size_t slot) const {
  return OffsetSpan(*subject_, offsets_, match * SlotsPerMatch() + slot);
}

Match::Match(std::shared_ptr<const MatchCollection> owner, std::size_t index)
    : owner_(std::move(owner)), index_(index) {}

std::u16string_view Match::Value() const { return owner_->Span(index_, 0); }

// This reads the raw start offset in UTF-16 units and, unlike Value, does not check it against the
// subject.
std::size_t Match::FirstIndex() const { return owner_->offsets_[index_ * owner_->SlotsPerMatch()]; }

SubMatchCollection Match::SubMatches() const { return SubMatchCollection(owner_, index_); }

SubMatchCollection::SubMatchCollection(std::shared_ptr<const MatchCollection> owner,
                                       std::size_t match)
    : owner_(std::move(owner)), match_(match) {}

int SubMatchCollection::Count() const { return owner_->groupCount_; }

std::optional<std::u16string_view> SubMatchCollection::Item(int index) const {
  if (index < 0 || index >= Count()) return std::nullopt;
  // Item 0 reads slots 2 and 3, past the whole match's 0 and 1. With 2 groups, match 1 and item 1
  // give Span(1, 4), which is offsets index 10.
  return owner_->Span(match_, 2 * (static_cast<std::size_t>(index) + 1));
}

std::u16string_view OffsetSpan(std::u16string_view subject, std::span<const std::size_t> offsets,
                               std::size_t slot) {
  // Both offsets must exist: with 6 offsets, slot 5 is refused because slot 6 is missing.
  if (slot + 1 >= offsets.size()) return {};
  const std::size_t start = offsets[slot];
  const std::size_t end = offsets[slot + 1];
  if (start == MatchCollection::kUnset || end == MatchCollection::kUnset || start > end ||
      end > subject.size()) {
    return {};
  }
  // Start 3 and end 7 in a 10-unit subject give substr(3, 4). Equal offsets give an empty view of
  // an empty match.
  return subject.substr(start, end - start);
}

namespace {

constexpr int kNotFound = -2;  // the search's -1, less one

std::size_t CharLengthAt(const Text& text, std::size_t at) {
  // A byte of 0x80 or more counts as the lead of a two-byte character. A step past the end is then
  // caught by the loop's bound.
  return static_cast<unsigned char>(text[at]) >= 0x80 ? 2 : 1;
}

}  // namespace

int FindMatchPosition(const Text& haystack, std::size_t firstIndex, const Text& needle) {
  // firstIndex is read as 1-based, so 0 and 1 both start at byte 0, and 5 starts at byte 4.
  const std::size_t startOffset = firstIndex == 0 ? 0 : firstIndex - 1;
  if (startOffset >= haystack.size()) return kNotFound;
  if (needle.empty()) return 0;
  for (std::size_t at = startOffset; at < haystack.size(); at += CharLengthAt(haystack, at)) {
    // compare clamps its count at the end of the haystack, so a needle running past the end
    // compares unequal.
    if (haystack.compare(at, needle.size(), needle) == 0) {
      return at > static_cast<std::size_t>(INT_MAX) ? kNotFound : static_cast<int>(at);
    }
  }
  return kNotFound;
}

}  // namespace vorlane
