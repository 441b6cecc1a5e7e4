// SPDX-License-Identifier: MIT
#include "regex/regex_object.h"

#include <new>
#include <string_view>
#include <utility>

#include "common/quote_marker.h"
#include "encoding/code_page.h"
#include "regex/internal/engine_strings.h"
#include "regex/internal/match_collection.h"
#include "regex/internal/regex_engine.h"

namespace vorlane {
namespace {

// Per-thread set-up and tear-down around each regular-expression object. The engines need
// nothing initialised per thread; the points stay so that the lifecycle is visible: each object,
// copies too, sets up once when made and tears down once when it goes.
void SetUpEngineThread() {}
void TearDownEngineThread() {}

}  // namespace

// What one Create made. Never changed afterwards, so copies can share it. The searched text is
// kept once, by the matches too: its engine form, terminator included. Running out of memory
// anywhere in an operation gives that operation's empty value, as any other failure does.
struct RegexObject::State {
  // Const once shared: copies call only what changes nothing (regex_object.h).
  std::unique_ptr<const RegexEngine> engine;
  std::shared_ptr<const std::u16string> searched;
  std::shared_ptr<const MatchCollection> matches;
};

RegexObject::RegexObject() { SetUpEngineThread(); }

RegexObject::RegexObject(const RegexObject& other) : state_(other.state_) {
  // A copy tears down once when it goes, so it sets up once as well.
  SetUpEngineThread();
}

RegexObject& RegexObject::operator=(const RegexObject& other) {
  if (this != &other) state_ = other.state_;
  return *this;
}

RegexObject::~RegexObject() {
  state_.reset();
  TearDownEngineThread();
}

bool RegexObject::Create(const Text& pattern, const Text& text, std::optional<bool> caseSensitive,
                         std::optional<bool> multiline, std::optional<bool> global,
                         std::optional<bool> quoteMarker) {
  return Search(
      pattern, [&text] { return SearchedEngineString(text); }, caseSensitive, multiline, global,
      quoteMarker);
}

bool RegexObject::Create(const Text& pattern, Text&& text, std::optional<bool> caseSensitive,
                         std::optional<bool> multiline, std::optional<bool> global,
                         std::optional<bool> quoteMarker) {
  return Search(
      pattern, [&text] { return SearchedEngineString(std::move(text)); }, caseSensitive, multiline,
      global, quoteMarker);
}

bool RegexObject::Search(const Text& pattern, const std::function<std::u16string()>& searchedText,
                         std::optional<bool> caseSensitive, std::optional<bool> multiline,
                         std::optional<bool> global, std::optional<bool> quoteMarker) {
  state_.reset();
  std::shared_ptr<State> state;
  try {
    state = std::make_shared<State>();
    auto made = std::make_unique<RegexEngine>();
    RegexEngine& engine = *made;  // set up and searched here, before the state is shared
    state->engine = std::move(made);
    engine.SetIgnoreCase(!caseSensitive.value_or(false));
    engine.SetMultiline(multiline.value_or(true));
    engine.SetGlobal(global.value_or(true));
    engine.SetPattern(EngineStringOfText(
        quoteMarker.value_or(false) ? WithQuoteMarkersReplaced(pattern) : pattern));
    state->searched = std::make_shared<const std::u16string>(searchedText());
    state->matches = engine.Execute(state->searched);
  } catch (const std::bad_alloc&) {
    // A failed search, keeping what was made before it; the matches come last, so there are none.
  }
  state_ = std::move(state);
  return state_ && state_->matches != nullptr;
}

Text RegexObject::GetPattern() const {
  if (!state_ || !state_->engine) return {};
  try {
    return TextOfEngineString(state_->engine->Pattern());
  } catch (const std::bad_alloc&) {
    return {};
  }
}

Text RegexObject::Replace(const Text& replacement) const {
  if (!state_ || !state_->engine || !state_->searched) return {};
  try {
    const std::optional<std::u16string> replaced =
        state_->engine->Replace(*state_->searched, EngineStringOfText(replacement));
    return replaced ? TextOfEngineString(*replaced) : Text();
  } catch (const std::bad_alloc&) {
    return {};
  }
}

int RegexObject::MatchCount() const {
  return state_ && state_->matches ? state_->matches->Count() : 0;
}

namespace {

// Where `text`, read from `match`, stands in the searched text. Positions are counted in its GBK
// form; before any search that is the empty text.
int PositionInSearched(const std::u16string* searched, const std::optional<Match>& match,
                       const Text& text) {
  return FindMatchPosition(searched != nullptr ? Utf16ToGbk(*searched) : Text(),
                           match ? match->FirstIndex() : 0, text);
}

// Match `matchIndex` (from 1) of `matches`, nullopt when there is none.
std::optional<Match> MatchAt(const MatchCollection* matches, int matchIndex) {
  if (matches == nullptr || matchIndex < 1) return std::nullopt;
  return matches->Item(matchIndex - 1);
}

// The position of a text that could not be made, as that of a text not found.
constexpr int kNoPosition = -2;

}  // namespace

Text RegexObject::MatchText(int matchIndex, int* position) const {
  try {
    const std::optional<Match> match =
        MatchAt(state_ ? state_->matches.get() : nullptr, matchIndex);
    Text text = match ? Utf16ToGbk(match->Value()) : Text();
    if (position != nullptr) {
      *position = PositionInSearched(state_ ? state_->searched.get() : nullptr, match, text);
    }
    return text;
  } catch (const std::bad_alloc&) {
    if (position != nullptr) *position = kNoPosition;
    return {};
  }
}

Text RegexObject::SubMatchText(int matchIndex, int subMatchIndex, int* position) const {
  try {
    const std::optional<Match> match =
        MatchAt(state_ ? state_->matches.get() : nullptr, matchIndex);
    std::optional<std::u16string_view> group;
    if (match && subMatchIndex >= 1) group = match->SubMatches().Item(subMatchIndex - 1);
    Text text = group ? TextOfEngineString(*group) : Text();
    if (position != nullptr) {
      *position = PositionInSearched(state_ ? state_->searched.get() : nullptr, match, text);
    }
    return text;
  } catch (const std::bad_alloc&) {
    if (position != nullptr) *position = kNoPosition;
    return {};
  }
}

int RegexObject::SubMatchCount() const {
  const std::optional<Match> match = MatchAt(state_ ? state_->matches.get() : nullptr, 1);
  return match ? match->SubMatches().Count() : 0;
}

}  // namespace vorlane
