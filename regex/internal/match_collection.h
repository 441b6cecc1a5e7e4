// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_types.h"

namespace vorlane {

class MatchCollection;

// Called with each match's offsets in UTF-16 units (start and end of the match, then of each
// group; MatchCollection::kUnset for a group that took no part); returns false to stop.
using MatchSink = std::function<bool(std::span<const std::size_t>)>;

// The groups of one match, indexed from 0 (group 1 of the pattern is item 0).
class SubMatchCollection {
 public:
  int Count() const;
  // The group's text, empty for a group that took no part; nullopt outside 0..Count()-1.
  std::optional<std::u16string_view> Item(int index) const;

 private:
  friend class Match;
  SubMatchCollection(std::shared_ptr<const MatchCollection> owner, std::size_t match);

  std::shared_ptr<const MatchCollection> owner_;
  std::size_t match_;
};

// One match of a search: its text, where it starts (in UTF-16 units) and its groups.
class Match {
 public:
  std::u16string_view Value() const;
  std::size_t FirstIndex() const;
  SubMatchCollection SubMatches() const;

 private:
  friend class MatchCollection;
  Match(std::shared_ptr<const MatchCollection> owner, std::size_t index);

  std::shared_ptr<const MatchCollection> owner_;  // keeps the searched text alive
  std::size_t index_;
};

// The matches one search produced, in order, over the searched text, which it shares with whoever
// else keeps it (never changed). Matches and group collections taken from it keep it alive.
class MatchCollection : public std::enable_shared_from_this<MatchCollection> {
 public:
  // `offsets` holds, per match, a start and an end for the whole match and then for each of the
  // `groupCount` groups; kUnset marks a group that took no part.
  static constexpr std::size_t kUnset = static_cast<std::size_t>(-1);
  // `complete` is false when a limit stopped the search: the matches are those found before it.
  static std::shared_ptr<const MatchCollection> Make(std::shared_ptr<const std::u16string> subject,
                                                     int groupCount,
                                                     std::vector<std::size_t> offsets,
                                                     bool complete = true);

  int Count() const;
  bool Complete() const { return complete_; }
  std::optional<Match> Item(int index) const;  // nullopt outside 0..Count()-1

 private:
  friend class Match;
  friend class SubMatchCollection;
  MatchCollection(std::shared_ptr<const std::u16string> subject, int groupCount,
                  std::vector<std::size_t> offsets, bool complete);

  // OffsetSpan of `slot` of `match`.
  std::u16string_view Span(std::size_t match, std::size_t slot) const;
  std::size_t SlotsPerMatch() const { return 2 * (static_cast<std::size_t>(groupCount_) + 1); }

  std::shared_ptr<const std::u16string> subject_;  // never null
  int groupCount_;
  std::vector<std::size_t> offsets_;
  bool complete_;
};

// The text of `subject` between `offsets[slot]` and `offsets[slot + 1]`, where the offsets are a
// search's starts and ends as above; empty when either is unset, they are out of order or beyond
// the subject, or the offsets end before `slot + 1`.
std::u16string_view OffsetSpan(std::u16string_view subject, std::span<const std::size_t> offsets,
                               std::size_t slot);

// The 0-based byte position of a match's (or group's) text in the GBK form of the searched text,
// as the object has always reported it: the match's start in UTF-16 units is taken as a 1-based
// byte position without translation, the GBK text is walked from there a character at a time
// (a byte of 0x80 or more pairs with the next one, even out of step), and the first place where
// `needle` stands gives the position. -2 when it is not found or the start lies beyond the text;
// an empty needle stands at 0 whenever the start lies inside it.
int FindMatchPosition(const Text& haystack, std::size_t firstIndex, const Text& needle);

}  // namespace vorlane
