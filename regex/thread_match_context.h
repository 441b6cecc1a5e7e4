// SPDX-License-Identifier: MIT
#pragma once

#include "regex/pcre2_owners.h"

namespace vorlane {

// The calling thread's match context: the match and heap limits, and the thread's own JIT stack,
// made on first use and freed when the thread ends. Every engine on a thread shares them, since a
// thread runs one search at a time; an engine asks at each search, so a copy used on another thread
// gets that thread's stack. Null when PCRE2 cannot allocate the context.
pcre2_match_context* ThreadMatchContext();

}  // namespace vorlane
