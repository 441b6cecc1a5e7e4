// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/text_types.h"

namespace vorlane {

// A regular-expression search over GBK text, read back by 1-based match and group index. Every
// failure comes back as an empty value.
//
// Threads: one object is used by one thread at a time, since Create changes it. Copies share
// what the last Create made (the engine, the text, the matches) and no other member changes it:
// Replace and the readings write nothing that copies share, so copies of one object may be used
// on several threads at once.
class RegexObject {
 public:
  RegexObject();
  RegexObject(const RegexObject& other);
  RegexObject& operator=(const RegexObject& other);
  ~RegexObject();

  bool Create(const Text& pattern, const Text& text,
              std::optional<bool> caseSensitive = std::nullopt,
              std::optional<bool> multiline = std::nullopt,
              std::optional<bool> global = std::nullopt,
              std::optional<bool> quoteMarker = std::nullopt);
  // The same search, consuming `text`: a page that the caller no longer needs is given back as the
  // search's own copy of it is made, so the two are never both held whole.
  bool Create(const Text& pattern, Text&& text, std::optional<bool> caseSensitive = std::nullopt,
              std::optional<bool> multiline = std::nullopt,
              std::optional<bool> global = std::nullopt,
              std::optional<bool> quoteMarker = std::nullopt);
  Text GetPattern() const;
  Text Replace(const Text& replacement) const;
  int MatchCount() const;
  Text MatchText(int matchIndex, int* position = nullptr) const;
  Text SubMatchText(int matchIndex, int subMatchIndex, int* position = nullptr) const;
  int SubMatchCount() const;

 private:
  struct State;
  bool Search(const Text& pattern, const std::function<std::u16string()>& searchedText,
              std::optional<bool> caseSensitive, std::optional<bool> multiline,
              std::optional<bool> global, std::optional<bool> quoteMarker);

  // The engine, the last searched text and its matches, shared by copies.
  std::shared_ptr<const State> state_;
};

}  // namespace vorlane
