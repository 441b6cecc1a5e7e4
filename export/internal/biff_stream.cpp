// SPDX-License-Identifier: MIT
#include "export/internal/biff_stream.h"

namespace vorlane {

namespace {
// Large enough that the sink sees few writes, small enough to stay in the cache.
constexpr std::size_t kFlushSize = 1 << 16;
}  // namespace

BiffStream::BiffStream(ByteSink* sink) : sink_(sink) {
  // Room for one flush piece plus one largest record and its 4-byte header. Since a flush happens
  // once kFlushSize is reached between records, a record built on top usually fits without growing
  // the buffer.
  bytes_.reserve(kFlushSize + kMaxRecordData + 4);
}

void BiffStream::BeginRecord(std::uint16_t type) {
  recordStart_ = bytes_.size();
  PutU16(type);
  PutU16(0);
}

void BiffStream::EndRecord() {
  const std::size_t size = RecordDataSize();
  bytes_[recordStart_ + 2] = static_cast<std::uint8_t>(size);
  bytes_[recordStart_ + 3] = static_cast<std::uint8_t>(size >> 8);
  // Only now is the record complete, which is the only point where flushing is allowed.
  FlushIfFull();
}

void BiffStream::PutWholeRecord(const std::uint8_t* bytes, std::size_t size) {
  // Set so that RecordStart() also names a record put in whole.
  recordStart_ = bytes_.size();
  PutBytes(bytes, size);
  FlushIfFull();
}

void BiffStream::PutU16(std::uint16_t value) {
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value),
                                 static_cast<std::uint8_t>(value >> 8)};
  PutBytes(bytes, 2);
}

void BiffStream::PutU32(std::uint32_t value) {
  PutU16(static_cast<std::uint16_t>(value));
  PutU16(static_cast<std::uint16_t>(value >> 16));
}

void BiffStream::PutF64(double value) {
  std::uint64_t bits = 0;
  // The double's bit pattern is copied, not converted, and written low word first.
  std::memcpy(&bits, &value, sizeof bits);
  PutU32(static_cast<std::uint32_t>(bits));
  PutU32(static_cast<std::uint32_t>(bits >> 32));
}

void BiffStream::PutBytes(const std::uint8_t* data, std::size_t size) {
  bytes_.insert(bytes_.end(), data, data + size);
}

void BiffStream::PutUnits(std::u16string_view units, bool compressed) {
  if (compressed) {
    for (char16_t unit : units) bytes_.push_back(static_cast<std::uint8_t>(unit));
  } else {
    for (char16_t unit : units) PutU16(static_cast<std::uint16_t>(unit));
  }
}

// Only between records: an open record's length is still to be written into its header.
void BiffStream::FlushIfFull() {
  if (bytes_.size() >= kFlushSize) Flush();
}

void BiffStream::Flush() {
  if (sink_ != nullptr && !bytes_.empty()) {
    // Once the sink has refused, failed_ stays true whatever later writes return.
    failed_ = failed_ || !sink_->Write(bytes_.data(), bytes_.size());
  }
  // Bytes are counted even without a sink or after a failed write, so both passes see the same
  // positions. recordStart_ goes back to 0 because bytes_ is now empty.
  flushed_ += bytes_.size();
  bytes_.clear();
  recordStart_ = 0;
}

bool BiffStream::Finish() {
  Flush();
  return !failed_;
}

void PutBof(BiffStream& stream, std::uint16_t substreamType) {
  // Six fields totalling 16 data bytes, so every BOF record is 20 bytes with its header.
  PutFixedRecord(stream, biff::kBof, std::uint16_t{0x0600},  // BIFF8
                 substreamType, std::uint16_t{0x0DBB},       // build
                 std::uint16_t{0x07CC},                      // year
                 std::uint32_t{0},                           // file history
                 std::uint32_t{6});                          // lowest BIFF version that reads it
}

// No fields, so EOF is a bare 4-byte header with length 0.
void PutEof(BiffStream& stream) { PutFixedRecord(stream, biff::kEof); }

}  // namespace vorlane
