// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "common/text_types.h"
#include "export/internal/byte_sink.h"

namespace vorlane {

// The bytes of a BIFF8 workbook stream, built record by record: a record is a 2-byte type, a
// 2-byte length and at most 8224 bytes of data, all little-endian. Finished records go on to the
// sink in large pieces, so that the stream is never held whole.
class BiffStream {
 public:
  static constexpr std::size_t kMaxRecordData = 8224;

  explicit BiffStream(ByteSink& sink);
  BiffStream(const BiffStream&) = delete;
  BiffStream& operator=(const BiffStream&) = delete;

  void BeginRecord(std::uint16_t type);
  // Writes the length of the open record into its header.
  void EndRecord();
  // A whole record, header and data, in one piece: the cell table is mostly these.
  void PutWholeRecord(const std::uint8_t* bytes, std::size_t size);

  void PutU8(std::uint8_t value) { bytes_.push_back(value); }
  void PutU16(std::uint16_t value);
  void PutU32(std::uint32_t value);
  void PutF64(double value);
  void PutBytes(const std::uint8_t* data, std::size_t size);
  void PutZeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  // UTF-16 units, as compressed 8-bit characters (every unit below 0x100) or as 16-bit units.
  void PutUnits(std::u16string_view units, bool compressed);

  // Where the next byte goes, counted from the start of the stream.
  std::size_t Position() const { return handedOver_ + bytes_.size(); }
  std::size_t RecordStart() const { return handedOver_ + recordStart_; }
  std::size_t RecordDataSize() const { return bytes_.size() - recordStart_ - 4; }
  std::size_t RoomInRecord() const { return kMaxRecordData - RecordDataSize(); }

  // Hands what is left to the sink. False when the sink failed at any point.
  bool Finish();

 private:
  void HandOverIfFull();

  ByteSink& sink_;
  Bytes bytes_;
  std::size_t handedOver_ = 0;
  std::size_t recordStart_ = 0;  // in bytes_
  bool failed_ = false;
};

// A short record whose data is given whole.
void PutRecord(BiffStream& stream, std::uint16_t type, std::initializer_list<std::uint8_t> data);

// A record whose data is one 2-byte value, as most settings are.
void PutValueRecord(BiffStream& stream, std::uint16_t type, std::uint16_t value);

// The BOF record that opens a BIFF8 substream: the globals (0x0005) or a worksheet (0x0010).
void PutBof(BiffStream& stream, std::uint16_t substreamType);

// A ByteSink that only counts: what a stream would weigh.
class CountingSink final : public ByteSink {
 public:
  bool Write(const std::uint8_t*, std::size_t size) override {
    count_ += size;
    return true;
  }
  std::size_t Count() const { return count_; }

 private:
  std::size_t count_ = 0;
};

}  // namespace vorlane
