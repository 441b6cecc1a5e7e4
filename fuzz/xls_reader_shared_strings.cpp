// SPDX-License-Identifier: MIT
// The reader's shared strings part: the SST across its CONTINUE records, and EXTSST.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/xls_reader_records.h"

namespace vorlane::fuzz::xls {
namespace {

// Reads the SST's data across its CONTINUE records, one record at a time.
class SstCursor {
 public:
  SstCursor(const Bytes& stream, std::vector<Record> records)
      : stream_(stream), records_(std::move(records)), at_(records_.front().Data()) {}

  std::size_t Left() const { return records_[index_].End() - at_; }
  std::size_t Position() const { return at_; }
  std::size_t RecordStart() const { return records_[index_].start; }
  bool AtEnd() const { return index_ + 1 == records_.size() && Left() == 0; }

  void NextRecord() {
    FUZZ_CHECK(Left() == 0 && index_ + 1 < records_.size());
    at_ = records_[++index_].Data();
  }
  std::uint8_t U8() {
    FUZZ_CHECK(Left() >= 1);
    return stream_[at_++];
  }
  std::uint16_t U16At() {
    FUZZ_CHECK(Left() >= 2);
    at_ += 2;
    return U16(stream_, at_ - 2);
  }
  std::uint32_t U32At() {
    FUZZ_CHECK(Left() >= 4);
    at_ += 4;
    return U32(stream_, at_ - 4);
  }

 private:
  const Bytes& stream_;
  std::vector<Record> records_;
  std::size_t index_ = 0;
  std::size_t at_;
};

struct StringStart {
  std::size_t position;
  std::size_t recordStart;
};

std::u16string ReadSstString(SstCursor& sst) {
  // A header never ends a record: with at least one character it shares the record with it.
  FUZZ_CHECK(sst.Left() >= 3);
  std::size_t left = sst.U16At();
  std::uint8_t flags = sst.U8();
  FUZZ_CHECK((flags & ~1) == 0);  // no rich text, no extended data
  if (left > 0) FUZZ_CHECK(sst.Left() >= ((flags & 1) ? 2u : 1u));
  std::u16string units;
  for (;;) {
    const std::size_t unitSize = (flags & 1) ? 2 : 1;
    const std::size_t take = std::min(left, sst.Left() / unitSize);
    for (std::size_t i = 0; i < take; ++i) units.push_back(unitSize == 2 ? sst.U16At() : sst.U8());
    left -= take;
    if (left == 0) return units;
    // The characters go on in the next CONTINUE record, after a flags byte of its own; a
    // character is never split.
    sst.NextRecord();
    flags = sst.U8();
    FUZZ_CHECK((flags & ~1) == 0);
  }
}

}  // namespace

void ReadSharedStrings(const Bytes& stream, std::vector<Record> records, const Record& extSst,
                       XlsWorkbook& book) {
  SstCursor sst(stream, std::move(records));
  book.stringReferences = sst.U32At();
  const std::uint32_t unique = sst.U32At();
  std::vector<StringStart> starts;
  for (std::uint32_t i = 0; i < unique; ++i) {
    if (sst.Left() == 0) sst.NextRecord();
    starts.push_back({sst.Position(), sst.RecordStart()});
    book.strings.push_back(ReadSstString(sst));
  }
  FUZZ_CHECK(sst.AtEnd());
  FUZZ_CHECK(book.strings.size() >= 1 || book.stringReferences == 0);
  FUZZ_CHECK(book.stringReferences >= unique);

  // EXTSST: where every perBucket-th string starts, in the stream and in its record.
  FUZZ_CHECK(extSst.size >= 2 && (extSst.size - 2) % 8 == 0);
  const std::uint16_t perBucket = U16(stream, extSst.Data());
  FUZZ_CHECK(perBucket >= 1);
  const std::size_t buckets = (extSst.size - 2) / 8;
  FUZZ_CHECK(buckets == (unique + perBucket - 1) / perBucket);
  for (std::size_t b = 0; b < buckets; ++b) {
    const StringStart& start = starts[b * perBucket];
    const std::size_t at = extSst.Data() + 2 + 8 * b;
    FUZZ_CHECK(U32(stream, at) == start.position);
    FUZZ_CHECK(U16(stream, at + 4) == start.position - start.recordStart);
  }
}

}  // namespace vorlane::fuzz::xls
