// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "regex/compiled_pattern.h"

namespace vorlane {

// The patterns compiled last, so that a worker that searches every page with the same few
// patterns compiles and JIT-compiles each once instead of once per search. Bounded: the least
// recently used pattern goes when a new one comes in. Patterns that do not compile are not kept.
// An instance belongs to one thread; what it hands out may be used anywhere.
class CompiledPatternCache {
 public:
  static constexpr std::size_t kDefaultCapacity = 16;

  explicit CompiledPatternCache(std::size_t capacity = kDefaultCapacity);

  // The calling thread's cache, made on first use and freed when the thread ends.
  static CompiledPatternCache& ForThisThread();

  // `pattern` compiled with `options`, as CompilePattern makes it: the kept one, or a new one
  // (then kept). Null when the pattern does not compile.
  std::shared_ptr<const CompiledPattern> Get(std::u16string_view pattern, std::uint32_t options);

  std::size_t Size() const { return entries_.size(); }
  std::size_t Capacity() const { return capacity_; }

 private:
  struct Entry {
    std::u16string pattern;
    std::uint32_t options;
    std::shared_ptr<const CompiledPattern> compiled;
  };

  std::size_t capacity_;
  std::vector<Entry> entries_;  // most recently used first
};

}  // namespace vorlane
