// SPDX-License-Identifier: MIT
#include "export/internal/biff_stream.h"

#include <algorithm>

namespace vorlane {

void BiffStream::BeginRecord(std::uint16_t type) {
  recordStart_ = bytes_.size();
  PutU16(type);
  PutU16(0);
}

void BiffStream::EndRecord() {
  const std::size_t size = RecordDataSize();
  bytes_[recordStart_ + 2] = static_cast<std::uint8_t>(size);
  bytes_[recordStart_ + 3] = static_cast<std::uint8_t>(size >> 8);
}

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

void BiffStream::PutUnits(std::u16string_view units, bool compressed) {
  if (compressed) {
    for (char16_t unit : units) bytes_.push_back(static_cast<std::uint8_t>(unit));
  } else {
    for (char16_t unit : units) PutU16(static_cast<std::uint16_t>(unit));
  }
}

void BiffStream::PatchU32(std::size_t position, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes_[position + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void BiffStream::PadTo(std::size_t size) {
  if (bytes_.size() < size) bytes_.resize(size, 0);
}

void PutRecord(BiffStream& stream, std::uint16_t type, std::initializer_list<std::uint8_t> data) {
  stream.BeginRecord(type);
  stream.PutBytes(data.begin(), data.size());
  stream.EndRecord();
}

namespace {

constexpr std::uint16_t kRecordSst = 0x00FC;
constexpr std::uint16_t kRecordContinue = 0x003C;
constexpr std::uint16_t kRecordExtSst = 0x00FF;
constexpr std::size_t kStringHeaderSize = 3;  // character count and flags byte
constexpr std::uint8_t kFlagsCompressed = 0x00;
constexpr std::uint8_t kFlagsUncompressed = 0x01;

bool FitsCompressed(const std::u16string& units) {
  return std::all_of(units.begin(), units.end(), [](char16_t unit) { return unit < 0x100; });
}

void StartContinue(BiffStream& stream) {
  stream.EndRecord();
  stream.BeginRecord(kRecordContinue);
}

}  // namespace

std::uint32_t SharedStringTable::Append(std::u16string units) {
  strings_.push_back(std::move(units));
  return static_cast<std::uint32_t>(strings_.size() - 1);
}

// The bucket size Excel itself uses, which keeps EXTSST within one record.
std::uint32_t SharedStringTable::StringsPerBucket() const {
  return std::clamp<std::uint32_t>(UniqueCount() / 128 + 1, 8, 0xFFFF);
}

void SharedStringTable::Write(BiffStream& stream) const {
  const std::uint32_t perBucket = StringsPerBucket();
  std::vector<Bucket> buckets;
  buckets.reserve(strings_.size() / perBucket + 1);

  stream.BeginRecord(kRecordSst);
  stream.PutU32(references_);
  stream.PutU32(UniqueCount());
  for (std::size_t i = 0; i < strings_.size(); ++i) {
    const std::u16string& units = strings_[i];
    const bool compressed = FitsCompressed(units);
    const std::size_t unitSize = compressed ? 1 : 2;
    // A string's header never ends a record: it goes on with at least its first character.
    const std::size_t needed = kStringHeaderSize + (units.empty() ? 0 : unitSize);
    if (stream.RoomInRecord() < needed) StartContinue(stream);
    if (i % perBucket == 0) {
      buckets.push_back({static_cast<std::uint32_t>(stream.Position()),
                         static_cast<std::uint16_t>(stream.Position() - stream.RecordStart())});
    }
    WriteString(stream, units, compressed);
  }
  stream.EndRecord();
  WriteExtSst(stream, buckets);
}

void SharedStringTable::WriteString(BiffStream& stream, const std::u16string& units,
                                    bool compressed) const {
  const std::size_t unitSize = compressed ? 1 : 2;
  const std::uint8_t flags = compressed ? kFlagsCompressed : kFlagsUncompressed;
  stream.PutU16(static_cast<std::uint16_t>(units.size()));
  stream.PutU8(flags);

  std::u16string_view rest(units);
  for (;;) {
    const std::size_t take = std::min(rest.size(), stream.RoomInRecord() / unitSize);
    stream.PutUnits(rest.substr(0, take), compressed);
    rest.remove_prefix(take);
    if (rest.empty()) return;
    // The characters go on in the next record, which starts by repeating the flags byte.
    StartContinue(stream);
    stream.PutU8(flags);
  }
}

void SharedStringTable::WriteExtSst(BiffStream& stream, const std::vector<Bucket>& buckets) const {
  stream.BeginRecord(kRecordExtSst);
  stream.PutU16(static_cast<std::uint16_t>(StringsPerBucket()));
  for (const Bucket& bucket : buckets) {
    stream.PutU32(bucket.streamPosition);
    stream.PutU16(bucket.offsetInRecord);
    stream.PutU16(0);
  }
  stream.EndRecord();
}

}  // namespace vorlane
