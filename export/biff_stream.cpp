// SPDX-License-Identifier: MIT
#include "export/biff_stream.h"

namespace vorlane {

// Remembers where this record's header begins. It writes the type with a zero length, which
// EndRecord fills in once the data size is known.
void BiffStream::BeginRecord(std::uint16_t type) {
  recordStart_ = bytes_.size();
  PutU16(type);
  PutU16(0);
}

// Patches the length bytes of the header that BeginRecord opened, low byte first. For example, 10
// data bytes give 0x0A, 0x00.
void BiffStream::EndRecord() {
  const std::size_t size = RecordDataSize();
  bytes_[recordStart_ + 2] = static_cast<std::uint8_t>(size);
  bytes_[recordStart_ + 3] = static_cast<std::uint8_t>(size >> 8);
}

// Little-endian: 0x0809 goes out as 0x09, then 0x08.
void BiffStream::PutU16(std::uint16_t value) {
  bytes_.push_back(static_cast<std::uint8_t>(value));
  bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
}

void BiffStream::PutU32(std::uint32_t value) {
  PutU16(static_cast<std::uint16_t>(value));
  PutU16(static_cast<std::uint16_t>(value >> 16));
}

void BiffStream::PutBytes(const std::uint8_t* data, std::size_t size) {
  bytes_.insert(bytes_.end(), data, data + size);
}

// Compressed keeps only the low byte of each unit, one byte per character. Otherwise each unit
// takes two bytes, low first.
void BiffStream::PutUnits(std::u16string_view units, bool compressed) {
  if (compressed) {
    for (char16_t unit : units) bytes_.push_back(static_cast<std::uint8_t>(unit));
  } else {
    for (char16_t unit : units) PutU16(static_cast<std::uint16_t>(unit));
  }
}

// Overwrites four bytes already written at `position`, low byte first. Bytes up to position+3 must
// already exist.
void BiffStream::PatchU32(std::size_t position, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes_[position + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Only grows the stream with zero bytes up to `size`. A stream already that long is left as it is.
void BiffStream::PadTo(std::size_t size) {
  if (bytes_.size() < size) bytes_.resize(size, 0);
}

void PutRecord(BiffStream& stream, std::uint16_t type, std::initializer_list<std::uint8_t> data) {
  stream.BeginRecord(type);
  stream.PutBytes(data.begin(), data.size());
  stream.EndRecord();
}

}  // namespace vorlane
