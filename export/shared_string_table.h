// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/biff_stream.h"

namespace vorlane {

// The workbook's shared string table: the strings that LABELSST cells refer to by index, laid out
// as an SST record with CONTINUE records and the EXTSST index that goes with it.
class SharedStringTable {
 public:
  // Adds a string (UTF-16 units, at most 32,767 of them) and returns its index.
  std::uint32_t Append(std::u16string units);
  // Counts one more cell referring to the table.
  void CountReference() { ++references_; }

  std::uint32_t UniqueCount() const { return static_cast<std::uint32_t>(strings_.size()); }

  // Writes SST, its CONTINUE records and EXTSST to `stream`.
  void Write(BiffStream& stream) const;

 private:
  struct Bucket {
    std::uint32_t streamPosition;
    std::uint16_t offsetInRecord;
  };

  std::uint32_t StringsPerBucket() const;
  // `compressed`: every unit is below 0x100 and goes as one byte.
  void WriteString(BiffStream& stream, const std::u16string& units, bool compressed) const;
  void WriteExtSst(BiffStream& stream, const std::vector<Bucket>& buckets) const;

  std::vector<std::u16string> strings_;
  std::uint32_t references_ = 0;
};

}  // namespace vorlane
