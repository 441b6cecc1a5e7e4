// SPDX-License-Identifier: MIT
#pragma once

#include "regex/internal/default_search_limits.h"

namespace vorlane {

// The defaults of every engine made while it lives; when it ends, the defaults it found come
// back, so that a test that fails cannot leave its limits to the tests after it.
class ScopedDefaultSearchLimits {
 public:
  explicit ScopedDefaultSearchLimits(const SearchLimits& limits) : found_(DefaultSearchLimits()) {
    SetDefaultSearchLimits(limits);
  }
  ~ScopedDefaultSearchLimits() { SetDefaultSearchLimits(found_); }
  ScopedDefaultSearchLimits(const ScopedDefaultSearchLimits&) = delete;
  ScopedDefaultSearchLimits& operator=(const ScopedDefaultSearchLimits&) = delete;

 private:
  SearchLimits found_;
};

}  // namespace vorlane
