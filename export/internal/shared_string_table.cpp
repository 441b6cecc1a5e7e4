// SPDX-License-Identifier: MIT
#include "export/internal/shared_string_table.h"

#include <algorithm>
#include <functional>
#include <string>

#include "export/internal/biff_record_types.h"
#include "export/internal/cell_text.h"

namespace vorlane {

namespace {

constexpr std::size_t kStringHeaderSize = 3;  // character count and flags byte
constexpr std::uint8_t kFlagsCompressed = 0x00;
constexpr std::uint8_t kFlagsUncompressed = 0x01;

std::uint8_t FlagsOf(const SharedStringTable::Entry& entry) {
  return entry.compressed ? kFlagsCompressed : kFlagsUncompressed;
}

// Lays the strings out over the SST and its CONTINUE records: a string's header never ends a
// record (it goes on with at least its first character), and characters that go on in the next
// record follow a flags byte of their own. Each string's characters are made as it comes, and
// not at all in the counting pass, where only their number matters.
class SstWriter {
 public:
  explicit SstWriter(BiffStream& stream) : stream_(stream) {}

  void WriteStrings(const std::vector<SharedStringTable::Entry>& entries, std::uint32_t perBucket) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const SharedStringTable::Entry& entry = entries[i];
      const std::size_t unitSize = entry.compressed ? 1 : 2;
      const std::size_t needed = kStringHeaderSize + (entry.units == 0 ? 0 : unitSize);
      if (stream_.RoomInRecord() < needed) Continue();
      if (i % perBucket == 0) MarkBucket();
      StartString(entry);
      std::size_t done = 0;
      for (;;) {
        const std::size_t take =
            std::min<std::size_t>(entry.units - done, stream_.RoomInRecord() / unitSize);
        Units(done, take);
        done += take;
        if (done == entry.units) break;
        Continue();
        stream_.PutU8(FlagsOf(entry));
      }
    }
  }

  struct BucketStart {
    std::uint32_t streamPosition;
    std::uint16_t offsetInRecord;
  };
  const std::vector<BucketStart>& Buckets() const { return buckets_; }

 private:
  void Continue() {
    stream_.EndRecord();
    stream_.BeginRecord(biff::kContinue);
  }
  // Where the EXTSST index points: this string's start, in the stream and in its record.
  void MarkBucket() {
    buckets_.push_back({static_cast<std::uint32_t>(stream_.Position()),
                        static_cast<std::uint16_t>(stream_.Position() - stream_.RecordStart())});
  }
  void StartString(const SharedStringTable::Entry& entry) {
    entry_ = &entry;
    // ASCII goes straight from the cell's bytes; anything else through the converter, once.
    ascii_ = IsAscii(entry.Text());
    if (!ascii_ && stream_.KeepsBytes()) units_ = CellTextUnits(entry.Text());
    stream_.PutU16(entry.units);
    stream_.PutU8(FlagsOf(entry));
  }
  void Units(std::size_t from, std::size_t count) {
    if (ascii_) {
      stream_.PutBytes(reinterpret_cast<const std::uint8_t*>(entry_->data) + from, count);
    } else if (!stream_.KeepsBytes()) {
      stream_.PutZeros(count * (entry_->compressed ? 1 : 2));
    } else {
      stream_.PutUnits(std::u16string_view(units_).substr(from, count), entry_->compressed);
    }
  }

  BiffStream& stream_;
  const SharedStringTable::Entry* entry_ = nullptr;
  bool ascii_ = true;
  std::u16string units_;
  std::vector<BucketStart> buckets_;
};

}  // namespace

std::uint32_t SharedStringTable::Refer(std::string_view gbkText) {
  ++references_;
  // At most half the slots in use keeps the probes short.
  if (2 * (entries_.size() + 1) > slots_.size()) GrowSlots();
  const std::size_t slot = SlotOf(gbkText, std::hash<std::string_view>{}(gbkText));
  if (slots_[slot] != 0) return slots_[slot] - 1;
  const CellTextShape shape = ShapeOfCellText(gbkText);
  entries_.push_back({gbkText.data(), static_cast<std::uint32_t>(gbkText.size()),
                      static_cast<std::uint16_t>(shape.units), shape.compressed});
  slots_[slot] = UniqueCount();
  return UniqueCount() - 1;
}

std::size_t SharedStringTable::SlotOf(std::string_view text, std::size_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    if (slots_[slot] == 0 || entries_[slots_[slot] - 1].Text() == text) return slot;
  }
}

void SharedStringTable::GrowSlots() {
  slots_.assign(std::max<std::size_t>(64, 2 * slots_.size()), 0);
  for (std::uint32_t i = 0; i < UniqueCount(); ++i) {
    const std::string_view text = entries_[i].Text();
    slots_[SlotOf(text, std::hash<std::string_view>{}(text))] = i + 1;
  }
}

// The bucket size Excel itself uses, which keeps EXTSST within one record.
std::uint16_t SharedStringTable::StringsPerBucket() const {
  return static_cast<std::uint16_t>(std::clamp<std::uint32_t>(UniqueCount() / 128 + 1, 8, 0xFFFF));
}

void SharedStringTable::Write(BiffStream& stream) const {
  stream.BeginRecord(biff::kSst);
  stream.PutU32(references_);
  stream.PutU32(UniqueCount());
  SstWriter writer(stream);
  writer.WriteStrings(entries_, StringsPerBucket());
  stream.EndRecord();

  stream.BeginRecord(biff::kExtSst);
  stream.PutU16(StringsPerBucket());
  for (const SstWriter::BucketStart& bucket : writer.Buckets()) {
    stream.PutU32(bucket.streamPosition);
    stream.PutU16(bucket.offsetInRecord);
    stream.PutU16(0);
  }
  stream.EndRecord();
}

}  // namespace vorlane
