// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "export/internal/biff_stream.h"

namespace vorlane {

// The workbook's shared string table: the texts that LABELSST cells refer to by index, each
// distinct text once, laid out as an SST record with CONTINUE records and the EXTSST index that
// goes with it. It keeps only where each text is in the cells and its size: the characters are
// made again as the table is written, so that the table never holds a copy of the cells' texts,
// and it finds a text again through an open-addressing table of entry numbers, a few bytes a text.
class SharedStringTable {
 public:
  // The index of a cell's GBK text, which is added the first time it comes; counts one more
  // cell referring to the table. The text must stay unchanged until the table is written.
  std::uint32_t Refer(std::string_view gbkText);
  // Room for `texts` distinct texts. Room not filled costs address space only: the pages of a
  // large allocation become resident when first written.
  void Reserve(std::size_t texts) { entries_.reserve(texts); }

  std::uint32_t UniqueCount() const { return static_cast<std::uint32_t>(entries_.size()); }
  std::uint32_t References() const { return references_; }

  // Writes SST, its CONTINUE records and EXTSST to `stream`.
  void Write(BiffStream& stream) const;

  // 16 bytes a distinct text.
  struct Entry {
    const char* data;
    std::uint32_t size;
    std::uint16_t units;  // at most 32,767
    bool compressed;      // every unit below 0x100: stored as 8-bit characters

    std::string_view Text() const { return {data, size}; }
  };

 private:
  std::uint16_t StringsPerBucket() const;
  // The slot that holds `text`'s entry number + 1, or the empty slot where it goes.
  std::size_t SlotOf(std::string_view text, std::size_t hash) const;
  void GrowSlots();

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;  // entry number + 1; 0 for an empty slot
  std::uint32_t references_ = 0;
};

}  // namespace vorlane
