// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "export/internal/biff_stream.h"

namespace vorlane {

// The workbook's shared string table: the texts that LABELSST cells refer to by index, each
// distinct text once, laid out as an SST record with CONTINUE records and the EXTSST index that
// goes with it. It keeps only each text's place in the cells and its size: the characters are
// made again as the table is written, so that the table never holds a copy of the cells' texts.
class SharedStringTable {
 public:
  // The index of a cell's GBK text, which is added the first time it comes; counts one more
  // cell referring to the table. The text must stay unchanged until the table is written.
  std::uint32_t Refer(std::string_view gbkText);

  std::uint32_t UniqueCount() const { return static_cast<std::uint32_t>(entries_.size()); }
  std::uint32_t References() const { return references_; }

  // How many bytes Write puts into the stream.
  std::size_t StreamSize() const;
  // Writes SST, its CONTINUE records and EXTSST to `stream`.
  void Write(BiffStream& stream) const;

  struct Entry {
    std::string_view text;
    std::uint16_t units;  // at most 32,767
    bool compressed;      // every unit below 0x100: stored as 8-bit characters
  };

 private:
  std::uint16_t StringsPerBucket() const;

  std::vector<Entry> entries_;
  std::unordered_map<std::string_view, std::uint32_t> indexOf_;
  std::uint32_t references_ = 0;
};

}  // namespace vorlane
