// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

namespace vorlane::test {

// Long enough that a result that is due always comes within it, even on a loaded machine.
inline constexpr std::chrono::seconds kPatience{5};
// How long a result that must not come is given to show up anyway.
inline constexpr std::chrono::milliseconds kNothingMore{100};

}  // namespace vorlane::test
