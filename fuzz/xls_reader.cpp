// SPDX-License-Identifier: MIT
#include "fuzz/xls_reader.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <tuple>

#include "fuzz/fuzz_check.h"

namespace vorlane::fuzz {
namespace {

constexpr std::size_t kSectorSize = 512;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

constexpr std::size_t kMaxRecordData = 8224;
constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kCodePage = 0x0042;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kExtSst = 0x00FF;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kBlank = 0x0201;

std::uint16_t U16(const Bytes& bytes, std::size_t at) {
  FUZZ_CHECK(at + 2 <= bytes.size());
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t U32(const Bytes& bytes, std::size_t at) {
  return U16(bytes, at) | (std::uint32_t{U16(bytes, at + 2)} << 16);
}

// ---- Compound file ----

class CompoundFile {
 public:
  explicit CompoundFile(const Bytes& file) : file_(file) {
    FUZZ_CHECK(file.size() >= 3 * kSectorSize && file.size() % kSectorSize == 0);
    sectorCount_ = file.size() / kSectorSize - 1;
  }

  std::size_t SectorCount() const { return sectorCount_; }
  std::size_t At(std::uint32_t sector) const {
    FUZZ_CHECK(sector < sectorCount_);
    return kSectorSize * (std::size_t{sector} + 1);
  }
  std::uint32_t Entry(std::uint32_t sector, std::size_t index) const {
    return U32(file_, At(sector) + 4 * index);
  }

  // The sectors of a chain, each visited once, ending at the end-of-chain mark.
  std::vector<std::uint32_t> Chain(std::uint32_t start) const {
    std::vector<std::uint32_t> chain;
    std::vector<bool> seen(sectorCount_, false);
    for (std::uint32_t s = start; s != kEndOfChain; s = fat_[s]) {
      FUZZ_CHECK(s < sectorCount_ && !seen[s]);
      seen[s] = true;
      chain.push_back(s);
    }
    return chain;
  }

  std::vector<std::uint32_t> fat_;

 private:
  const Bytes& file_;
  std::size_t sectorCount_;
};

void CheckHeader(const Bytes& file) {
  constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  FUZZ_CHECK(std::equal(std::begin(kSignature), std::end(kSignature), file.begin()));
  FUZZ_CHECK(U16(file, 24) == 0x003E && U16(file, 26) == 3 && U16(file, 28) == 0xFFFE);
  FUZZ_CHECK(U16(file, 30) == 9 && U16(file, 32) == 6);
  FUZZ_CHECK(U32(file, 40) == 0);  // directory sector count: 0 in version 3
  FUZZ_CHECK(U32(file, 56) == 4096);
  FUZZ_CHECK(U32(file, 60) == kEndOfChain && U32(file, 64) == 0);  // no mini FAT
}

// The FAT sectors named by the header and the DIFAT chain; the DIFAT sectors into `difat`.
std::vector<std::uint32_t> FatSectors(const Bytes& file, const CompoundFile& compound,
                                      std::vector<std::uint32_t>& difat) {
  const std::uint32_t fatCount = U32(file, 44);
  std::vector<std::uint32_t> fatSectors;
  for (std::size_t i = 0; i < 109; ++i) {
    const std::uint32_t sector = U32(file, 76 + 4 * i);
    if (i < fatCount) {
      fatSectors.push_back(sector);
    } else {
      FUZZ_CHECK(sector == kFreeSector);
    }
  }
  std::uint32_t next = U32(file, 68);
  for (std::uint32_t d = 0; d < U32(file, 72); ++d) {
    difat.push_back(next);
    for (std::size_t i = 0; i < 127; ++i) {
      const std::uint32_t sector = compound.Entry(next, i);
      if (fatSectors.size() < fatCount) {
        fatSectors.push_back(sector);
      } else {
        FUZZ_CHECK(sector == kFreeSector);
      }
    }
    next = compound.Entry(next, 127);
  }
  FUZZ_CHECK(next == kEndOfChain);
  FUZZ_CHECK(fatSectors.size() == fatCount);
  return fatSectors;
}

std::u16string EntryName(const Bytes& file, std::size_t entry) {
  const std::uint16_t bytes = U16(file, entry + 64);
  FUZZ_CHECK(bytes >= 2 && bytes <= 64 && bytes % 2 == 0);
  std::u16string name;
  for (std::size_t i = 0; i + 2 < bytes; i += 2) name.push_back(U16(file, entry + i));
  FUZZ_CHECK(U16(file, entry + bytes - 2) == 0);
  return name;
}

// ---- Workbook stream ----

struct Record {
  std::uint16_t type = 0;
  std::size_t start = 0;  // of the record's header
  std::size_t size = 0;
  std::size_t Data() const { return start + 4; }
  std::size_t End() const { return start + 4 + size; }
};

Record RecordAt(const Bytes& stream, std::size_t at) {
  Record record{U16(stream, at), at, U16(stream, at + 2)};
  FUZZ_CHECK(record.size <= kMaxRecordData);
  FUZZ_CHECK(record.End() <= stream.size());
  return record;
}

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

void ReadSst(const Bytes& stream, std::vector<Record> records, const Record& extSst,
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

struct SheetEntry {
  std::uint32_t offset;
  std::string name;
};

// The globals substream; returns where it ends.
std::size_t ReadGlobals(const Bytes& stream, XlsWorkbook& book, std::vector<SheetEntry>& entries) {
  Record record = RecordAt(stream, 0);
  FUZZ_CHECK(record.type == kBof && record.size == 16);
  FUZZ_CHECK(U16(stream, record.Data()) == 0x0600 && U16(stream, record.Data() + 2) == 0x0005);
  int xfCount = 0;
  bool sstSeen = false;
  for (;;) {
    record = RecordAt(stream, record.End());
    if (record.type == kEof) break;
    FUZZ_CHECK(record.type != kContinue && record.type != kExtSst && record.type != kBof);
    if (record.type == kCodePage) FUZZ_CHECK(U16(stream, record.Data()) == 1200);
    if (record.type == kXf) ++xfCount;
    if (record.type == kBoundSheet) {
      FUZZ_CHECK(!sstSeen && record.size >= 8);
      const std::size_t length = stream[record.Data() + 6];
      FUZZ_CHECK(stream[record.Data() + 7] == 0 && record.size == 8 + length);
      entries.push_back(
          {U32(stream, record.Data()), std::string(stream.begin() + record.Data() + 8,
                                                   stream.begin() + record.Data() + 8 + length)});
    }
    if (record.type == kSst) {
      FUZZ_CHECK(!sstSeen);
      sstSeen = true;
      std::vector<Record> parts = {record};
      while ((record = RecordAt(stream, record.End())).type == kContinue) parts.push_back(record);
      FUZZ_CHECK(record.type == kExtSst);
      ReadSst(stream, std::move(parts), record, book);
    }
  }
  FUZZ_CHECK(record.size == 0);
  FUZZ_CHECK(sstSeen && xfCount >= 17 && !entries.empty());
  return record.End();
}

// One worksheet substream from its BOF; returns where it ends.
std::size_t ReadSheet(const Bytes& stream, std::size_t at, std::size_t strings, XlsSheet& sheet) {
  Record record = RecordAt(stream, at);
  FUZZ_CHECK(record.type == kBof && record.size == 16);
  FUZZ_CHECK(U16(stream, record.Data()) == 0x0600 && U16(stream, record.Data() + 2) == 0x0010);
  record = RecordAt(stream, record.End());
  FUZZ_CHECK(record.type == kDimensions && record.size == 14);
  const Record dimensions = record;
  for (;;) {
    record = RecordAt(stream, record.End());
    if (record.type == kEof) break;
    FUZZ_CHECK(record.type != kBof && record.type != kDimensions);
    if (record.type != kLabelSst && record.type != kBlank) continue;
    XlsCell cell{U16(stream, record.Data()), U16(stream, record.Data() + 2),
                 U16(stream, record.Data() + 4), record.type == kLabelSst, 0};
    if (cell.hasString) {
      FUZZ_CHECK(record.size == 10);
      cell.string = U32(stream, record.Data() + 6);
      FUZZ_CHECK(cell.string < strings);
    } else {
      FUZZ_CHECK(record.size == 6);
    }
    FUZZ_CHECK(cell.column < 256);
    // Cells stand in the order of their rows, and of their columns within a row.
    if (!sheet.cells.empty()) {
      const XlsCell& last = sheet.cells.back();
      FUZZ_CHECK(std::tie(last.row, last.column) < std::tie(cell.row, cell.column));
    }
    sheet.cells.push_back(cell);
  }
  FUZZ_CHECK(record.size == 0);

  // DIMENSIONS: the first used row and column, and one past the last of each.
  std::uint32_t firstRow = 0, endRow = 0;
  std::uint16_t firstColumn = 0, endColumn = 0;
  for (const XlsCell& cell : sheet.cells) {
    const bool first = &cell == &sheet.cells.front();
    firstRow = first ? cell.row : std::min<std::uint32_t>(firstRow, cell.row);
    endRow = std::max<std::uint32_t>(endRow, cell.row + 1u);
    firstColumn = first ? cell.column : std::min(firstColumn, cell.column);
    endColumn = std::max<std::uint16_t>(endColumn, static_cast<std::uint16_t>(cell.column + 1));
  }
  FUZZ_CHECK(U32(stream, dimensions.Data()) == firstRow);
  FUZZ_CHECK(U32(stream, dimensions.Data() + 4) == endRow);
  FUZZ_CHECK(U16(stream, dimensions.Data() + 8) == firstColumn);
  FUZZ_CHECK(U16(stream, dimensions.Data() + 10) == endColumn);
  return record.End();
}

}  // namespace

Bytes WorkbookStreamOfFile(const Bytes& file) {
  CompoundFile compound(file);
  CheckHeader(file);
  std::vector<std::uint32_t> difat;
  const std::vector<std::uint32_t> fatSectors = FatSectors(file, compound, difat);
  for (const std::uint32_t sector : fatSectors) {
    for (std::size_t i = 0; i < 128; ++i) compound.fat_.push_back(compound.Entry(sector, i));
  }
  FUZZ_CHECK(compound.fat_.size() >= compound.SectorCount());
  for (const std::uint32_t sector : fatSectors) FUZZ_CHECK(compound.fat_[sector] == kFatSector);
  for (const std::uint32_t sector : difat) FUZZ_CHECK(compound.fat_[sector] == kDifatSector);
  for (std::size_t s = compound.SectorCount(); s < compound.fat_.size(); ++s) {
    FUZZ_CHECK(compound.fat_[s] == kFreeSector);
  }

  const std::vector<std::uint32_t> directory = compound.Chain(U32(file, 48));
  FUZZ_CHECK(!directory.empty());
  const std::size_t root = compound.At(directory[0]);
  FUZZ_CHECK(EntryName(file, root) == u"Root Entry" && file[root + 66] == 5);
  FUZZ_CHECK(U32(file, root + 68) == kNoEntry && U32(file, root + 72) == kNoEntry);
  const std::uint32_t child = U32(file, root + 76);
  FUZZ_CHECK(child >= 1 && child < 4 * directory.size());
  const std::size_t entry = compound.At(directory[child / 4]) + 128 * (child % 4);
  FUZZ_CHECK(EntryName(file, entry) == u"Workbook" && file[entry + 66] == 2);
  FUZZ_CHECK(U32(file, entry + 68) == kNoEntry && U32(file, entry + 72) == kNoEntry &&
             U32(file, entry + 76) == kNoEntry);
  const std::uint32_t size = U32(file, entry + 120);
  FUZZ_CHECK(U32(file, entry + 124) == 0 && size >= 4096);

  const std::vector<std::uint32_t> chain = compound.Chain(U32(file, entry + 116));
  FUZZ_CHECK(chain.size() == (size + kSectorSize - 1) / kSectorSize);
  // Every sector has one use: the stream, the directory, the FAT or the DIFAT.
  FUZZ_CHECK(chain.size() + directory.size() + fatSectors.size() + difat.size() ==
             compound.SectorCount());
  Bytes stream;
  stream.reserve(size);
  for (const std::uint32_t sector : chain) {
    const std::size_t take = std::min<std::size_t>(kSectorSize, size - stream.size());
    stream.insert(stream.end(), file.begin() + compound.At(sector),
                  file.begin() + compound.At(sector) + take);
  }
  return stream;
}

XlsWorkbook ReadWorkbookStream(const Bytes& stream) {
  XlsWorkbook book;
  std::vector<SheetEntry> entries;
  std::size_t end = ReadGlobals(stream, book, entries);
  std::size_t cells = 0;
  for (const SheetEntry& entry : entries) {
    // The sheets follow the globals and each other, in the order of their BOUNDSHEET records.
    FUZZ_CHECK(entry.offset == end);
    XlsSheet sheet{entry.name, {}};
    end = ReadSheet(stream, end, book.strings.size(), sheet);
    for (const XlsCell& cell : sheet.cells) cells += cell.hasString ? 1 : 0;
    book.sheets.push_back(std::move(sheet));
  }
  FUZZ_CHECK(book.stringReferences == cells);
  // What follows the last sheet is padding.
  FUZZ_CHECK(std::all_of(stream.begin() + static_cast<std::ptrdiff_t>(end), stream.end(),
                         [](std::uint8_t b) { return b == 0; }));
  return book;
}

}  // namespace vorlane::fuzz
