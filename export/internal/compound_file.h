// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "export/internal/byte_sink.h"

namespace vorlane {

// Streams shorter than this would belong in a mini stream, which this writer does not make.
inline constexpr std::size_t kCompoundMiniStreamCutoff = 4096;

// Writes a compound file (version 3, 512-byte sectors) holding one stream, `streamName` (ASCII,
// at most 31 characters), under the root entry, as the stream's bytes come: its size, known
// before its first byte, fixes where everything goes, so the header is written first and the
// directory and the FAT after the stream. The stream must be at least kCompoundMiniStreamCutoff
// bytes long.
class CompoundFileWriter final : public ByteSink {
 public:
  // Writes the header at once. Fails for good when the name or the size is unfit.
  CompoundFileWriter(ByteSink& file, std::string_view streamName, std::size_t streamSize);

  using ByteSink::Write;
  // The stream's next bytes; false once more than its size came or the file failed.
  bool Write(const std::uint8_t* data, std::size_t size) override;
  // Once the whole stream has come: pads its last sector, writes the directory, the FAT and any
  // DIFAT. False when the stream came short or the file failed.
  bool Finish();

 private:
  ByteSink& file_;
  std::string streamName_;
  std::size_t streamSize_;
  std::size_t written_ = 0;
  bool ok_;
};

// The whole compound file for a stream held in memory. False when the input is unfit or the
// sink fails.
bool WriteCompoundFile(ByteSink& sink, std::string_view streamName, const Bytes& stream);

}  // namespace vorlane
