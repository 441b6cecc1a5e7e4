// SPDX-License-Identifier: MIT
#pragma once

#include "regex/internal/search_path.h"

namespace vorlane {

// The limits every engine starts with: search_path.h's constants. Fuzzing lowers them for every
// engine that the code under test makes, so that a hostile input costs a fraction of the time,
// and tests give them a clock of their own; nothing else sets them.
SearchLimits DefaultSearchLimits();
void SetDefaultSearchLimits(const SearchLimits& limits);

}  // namespace vorlane
