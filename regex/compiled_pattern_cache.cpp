// SPDX-License-Identifier: MIT
#include "regex/compiled_pattern_cache.h"

#include <algorithm>
#include <utility>

namespace vorlane {

// The capacity is raised to at least 1, so Get's eviction at size == capacity always has an entry
// to drop. Reserving it up front means no insert ever reallocates.
CompiledPatternCache::CompiledPatternCache(std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 1)) {
  entries_.reserve(capacity_);
}

CompiledPatternCache& CompiledPatternCache::ForThisThread() {
  thread_local CompiledPatternCache cache;
  return cache;
}

std::shared_ptr<const CompiledPattern> CompiledPatternCache::Get(std::u16string_view pattern,
                                                                 std::uint32_t options) {
  // This is a linear scan of at most capacity entries, and an entry must match on both options and
  // pattern text. The same pattern under other flags is kept as a separate entry.
  const auto kept = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    return entry.options == options && entry.pattern == pattern;
  });
  if (kept != entries_.end()) {
    // Moves the hit to the front and shifts the entries before it back one: A B C with a hit on C
    // becomes C A B.
    std::rotate(entries_.begin(), kept, kept + 1);
    return entries_.front().compiled;
  }
  std::shared_ptr<const CompiledPattern> compiled = CompilePattern(pattern, options);
  // A pattern that does not compile is never stored, so each later Get compiles it again.
  if (!compiled) return nullptr;
  if (entries_.size() == capacity_) entries_.pop_back();
  entries_.insert(entries_.begin(), Entry{std::u16string(pattern), options, compiled});
  return compiled;
}

}  // namespace vorlane
