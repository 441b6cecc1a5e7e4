// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/text_types.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/xls_reader.h"

// What the parts of the .xls reader share: little-endian values, records, and the shared strings
// reader that the grammar hands the SST to.
namespace vorlane::fuzz::xls {

inline std::uint16_t U16(const Bytes& bytes, std::size_t at) {
  FUZZ_CHECK(at + 2 <= bytes.size());
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

inline std::uint32_t U32(const Bytes& bytes, std::size_t at) {
  return U16(bytes, at) | (std::uint32_t{U16(bytes, at + 2)} << 16);
}

struct Record {
  std::uint16_t type = 0;
  std::size_t start = 0;  // of the record's header
  std::size_t size = 0;
  std::size_t Data() const { return start + 4; }
  std::size_t End() const { return start + 4 + size; }
};

// The record whose header is at `at`, which must lie within the stream.
Record RecordAt(const Bytes& stream, std::size_t at);

// The SST (its record and CONTINUE records, in order) and its EXTSST: the strings and the count
// of cells that refer to them go into `book`, after checking how the strings cross the records
// and where EXTSST says its buckets start.
void ReadSharedStrings(const Bytes& stream, std::vector<Record> records, const Record& extSst,
                       XlsWorkbook& book);

}  // namespace vorlane::fuzz::xls
