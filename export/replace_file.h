// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

#include "export/byte_sink.h"

namespace vorlane {

// Has `writeContent` write a new file into a temporary file beside `path`, then renames it over
// `path`. When anything fails the temporary file is removed and whatever was at `path` stays as
// it was: a half-written file never takes the place of a good one.
bool ReplaceFileAtomically(const std::string& path,
                           const std::function<bool(ByteSink& sink)>& writeContent);

}  // namespace vorlane
