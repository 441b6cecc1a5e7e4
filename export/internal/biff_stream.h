// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text_types.h"

namespace vorlane {

// The bytes of a BIFF8 workbook stream, built record by record: a record is a 2-byte type, a
// 2-byte length and at most 8224 bytes of data, all little-endian.
class BiffStream {
 public:
  static constexpr std::size_t kMaxRecordData = 8224;

  void BeginRecord(std::uint16_t type);
  // Writes the length of the open record into its header.
  void EndRecord();

  void PutU8(std::uint8_t value) { bytes_.push_back(value); }
  void PutU16(std::uint16_t value);
  void PutU32(std::uint32_t value);
  void PutBytes(const std::uint8_t* data, std::size_t size);
  void PutZeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  // UTF-16 units, as compressed 8-bit characters (every unit below 0x100) or as 16-bit units.
  void PutUnits(std::u16string_view units, bool compressed);

  void PatchU32(std::size_t position, std::uint32_t value);

  std::size_t Position() const { return bytes_.size(); }
  std::size_t RecordStart() const { return recordStart_; }
  std::size_t RecordDataSize() const { return bytes_.size() - recordStart_ - 4; }
  std::size_t RoomInRecord() const { return kMaxRecordData - RecordDataSize(); }

  void Reserve(std::size_t size) { bytes_.reserve(size); }
  void PadTo(std::size_t size);
  Bytes Release() { return std::move(bytes_); }

 private:
  Bytes bytes_;
  std::size_t recordStart_ = 0;
};

// A short record whose data is given whole.
void PutRecord(BiffStream& stream, std::uint16_t type, std::initializer_list<std::uint8_t> data);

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
