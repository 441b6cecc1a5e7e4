// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "common/text_types.h"
#include "export/internal/biff_record_types.h"
#include "export/internal/byte_sink.h"

namespace vorlane {

// The bytes of a BIFF8 workbook stream, built record by record: a record is a 2-byte type, a
// 2-byte length and at most 8224 bytes of data, all little-endian. Finished records are flushed
// to the sink in large pieces, so that the stream is never held whole. A stream without a sink
// only counts: the writer's counting pass runs the same code through one to learn where every
// record goes.
class BiffStream {
 public:
  static constexpr std::size_t kMaxRecordData = biff::kMaxRecordData;

  // A stream that keeps no bytes, for the counting pass.
  BiffStream() : BiffStream(nullptr) {}
  explicit BiffStream(ByteSink& sink) : BiffStream(&sink) {}
  BiffStream(const BiffStream&) = delete;
  BiffStream& operator=(const BiffStream&) = delete;

  // False in the counting pass: what only fills bytes (a text's characters) can skip its work.
  bool KeepsBytes() const { return sink_ != nullptr; }

  void BeginRecord(std::uint16_t type);
  // Writes the length of the open record into its header.
  void EndRecord();
  // A whole record, header and data, in one piece: the cell table is mostly these.
  void PutWholeRecord(const std::uint8_t* bytes, std::size_t size);
  // Only counts a whole record of `size` bytes, between records, in the counting pass.
  void CountWholeRecord(std::size_t size) { flushed_ += size; }

  void PutU8(std::uint8_t value) { bytes_.push_back(value); }
  void PutU16(std::uint16_t value);
  void PutU32(std::uint32_t value);
  void PutF64(double value);
  void PutBytes(const std::uint8_t* data, std::size_t size);
  void PutZeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  // UTF-16 units, as compressed 8-bit characters (every unit below 0x100) or as 16-bit units.
  void PutUnits(std::u16string_view units, bool compressed);

  // Where the next byte goes, counted from the start of the stream.
  std::size_t Position() const { return flushed_ + bytes_.size(); }
  std::size_t RecordStart() const { return flushed_ + recordStart_; }
  std::size_t RecordDataSize() const { return bytes_.size() - recordStart_ - 4; }
  std::size_t RoomInRecord() const { return kMaxRecordData - RecordDataSize(); }

  // Flushes what is left to the sink. False when the sink failed at any point.
  bool Finish();

 private:
  explicit BiffStream(ByteSink* sink);
  void FlushIfFull();
  void Flush();

  ByteSink* sink_;
  Bytes bytes_;
  // The bytes before bytes_: flushed, or in the counting pass also whole records only counted.
  // Positions are sums, so that a record counted there keeps every later position right.
  std::size_t flushed_ = 0;
  std::size_t recordStart_ = 0;  // in bytes_
  bool failed_ = false;
};

namespace biff_fields {

template <typename Field>
inline constexpr bool kIsField =
    std::is_same_v<Field, std::uint8_t> || std::is_same_v<Field, std::uint16_t> ||
    std::is_same_v<Field, std::uint32_t> || std::is_same_v<Field, double>;

template <typename Field, std::size_t N>
void Put(std::array<std::uint8_t, N>& bytes, std::size_t& at, Field field) {
  if constexpr (std::is_same_v<Field, double>) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &field, sizeof bits);
    for (std::size_t i = 0; i < 8; ++i) bytes[at++] = static_cast<std::uint8_t>(bits >> (8 * i));
  } else {
    for (std::size_t i = 0; i < sizeof(Field); ++i) {
      bytes[at++] = static_cast<std::uint8_t>(field >> (8 * i));
    }
  }
}

}  // namespace biff_fields

// A record of fixed size, its data given as its fields in order (std::uint8_t, std::uint16_t,
// std::uint32_t or double, each little-endian): the fields are the one description of the
// record, its length included.
template <typename... Fields>
void PutFixedRecord(BiffStream& stream, std::uint16_t type, Fields... fields) {
  static_assert((biff_fields::kIsField<Fields> && ...), "a field is a sized unsigned or a double");
  constexpr std::size_t kDataSize = (std::size_t{0} + ... + sizeof(Fields));
  static_assert(kDataSize <= biff::kMaxRecordData);
  if (!stream.KeepsBytes()) return stream.CountWholeRecord(biff::kRecordHeaderSize + kDataSize);
  std::array<std::uint8_t, biff::kRecordHeaderSize + kDataSize> bytes{};
  std::size_t at = 0;
  biff_fields::Put(bytes, at, type);
  biff_fields::Put(bytes, at, static_cast<std::uint16_t>(kDataSize));
  (biff_fields::Put(bytes, at, fields), ...);
  stream.PutWholeRecord(bytes.data(), bytes.size());
}

// The BOF record that opens a BIFF8 substream: the globals or a worksheet.
void PutBof(BiffStream& stream, std::uint16_t substreamType);

// EOF, which ends a substream.
void PutEof(BiffStream& stream);

}  // namespace vorlane
