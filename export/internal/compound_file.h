// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

#include "export/internal/byte_sink.h"

namespace vorlane {

// Streams shorter than this would belong in a mini stream, which this writer does not make.
inline constexpr std::size_t kCompoundMiniStreamCutoff = 4096;

// Writes a compound file (version 3, 512-byte sectors) holding one stream, `streamName` (ASCII,
// at most 31 characters), under the root entry. The stream must be at least
// kCompoundMiniStreamCutoff bytes long. Returns false when the input is unfit or the sink fails.
bool WriteCompoundFile(ByteSink& sink, std::string_view streamName, const Bytes& stream);

}  // namespace vorlane
