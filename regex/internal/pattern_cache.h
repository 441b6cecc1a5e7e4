// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "regex/internal/search_path.h"

namespace vorlane {

// The patterns compiled last, so that a worker that searches every page with the same few
// patterns compiles each once instead of once per search. Bounded: the least recently used
// pattern goes when a new one comes in. What `Compile` gives null for is not kept. An instance
// belongs to one thread; what it hands out is never changed and may be used anywhere.
template <typename Compiled,
          std::shared_ptr<const Compiled> (*Compile)(std::u16string_view, std::uint32_t)>
class PatternCache {
 public:
  explicit PatternCache(std::size_t capacity = kPatternsKept)
      : capacity_(std::max<std::size_t>(capacity, 1)) {
    entries_.reserve(capacity_);
  }

  // The calling thread's cache, made on first use and freed when the thread ends.
  static PatternCache& ForThisThread() {
    thread_local PatternCache cache;
    return cache;
  }

  // `pattern` compiled with `options`: the kept one, or a new one (then kept).
  std::shared_ptr<const Compiled> Get(std::u16string_view pattern, std::uint32_t options) {
    const auto kept = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
      return entry.options == options && entry.pattern == pattern;
    });
    if (kept != entries_.end()) {
      std::rotate(entries_.begin(), kept, kept + 1);
      return entries_.front().compiled;
    }
    std::shared_ptr<const Compiled> compiled = Compile(pattern, options);
    if (!compiled) return nullptr;
    if (entries_.size() == capacity_) entries_.pop_back();
    entries_.insert(entries_.begin(), Entry{std::u16string(pattern), options, compiled});
    return compiled;
  }

  std::size_t Size() const { return entries_.size(); }
  std::size_t Capacity() const { return capacity_; }

 private:
  struct Entry {
    std::u16string pattern;
    std::uint32_t options;
    std::shared_ptr<const Compiled> compiled;
  };

  std::size_t capacity_;
  std::vector<Entry> entries_;  // most recently used first
};

}  // namespace vorlane
