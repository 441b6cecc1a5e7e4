// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "common/text_types.h"

namespace vorlane {

// The lines of a request header block ("\r\n" between lines) in the form libcurl sends as
// written: a line with nothing after its colon becomes "Name;" (libcurl would drop "Name:"),
// stray CR and LF bytes inside a line are removed so that no line can smuggle in another, and
// empty lines are skipped (one would end the head early). Last comes "Expect:", which keeps
// libcurl from adding "Expect: 100-continue" to bodies of its own accord.
std::vector<std::string> CurlHeaderLines(const Text& headerBlock);

// The lines without Cookie and Authorization, for a redirect to another host.
std::vector<std::string> WithoutCredentialLines(const std::vector<std::string>& lines);

// The agent as a header value: cut at the first CR or LF.
std::string SingleLineValue(const Text& value);

}  // namespace vorlane
