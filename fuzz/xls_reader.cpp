// SPDX-License-Identifier: MIT
#include "fuzz/xls_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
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
// The globals substream.
constexpr std::uint16_t kInterfaceHdr = 0x00E1;
constexpr std::uint16_t kMms = 0x00C1;
constexpr std::uint16_t kInterfaceEnd = 0x00E2;
constexpr std::uint16_t kWriteAccess = 0x005C;
constexpr std::uint16_t kCodePage = 0x0042;
constexpr std::uint16_t kDsf = 0x0161;
constexpr std::uint16_t kRrTabId = 0x013D;
constexpr std::uint16_t kWinProtect = 0x0019;
constexpr std::uint16_t kProtect = 0x0012;
constexpr std::uint16_t kPassword = 0x0013;
constexpr std::uint16_t kProt4Rev = 0x01AF;
constexpr std::uint16_t kProt4RevPass = 0x01BC;
constexpr std::uint16_t kWindow1 = 0x003D;
constexpr std::uint16_t kBackup = 0x0040;
constexpr std::uint16_t kHideObj = 0x008D;
constexpr std::uint16_t kDate1904 = 0x0022;
constexpr std::uint16_t kCalcPrecision = 0x000E;
constexpr std::uint16_t kRefreshAll = 0x01B7;
constexpr std::uint16_t kBookBool = 0x00DA;
constexpr std::uint16_t kFont = 0x0031;
constexpr std::uint16_t kFormat = 0x041E;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kStyle = 0x0293;
constexpr std::uint16_t kUsesElfs = 0x0160;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kCountry = 0x008C;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kExtSst = 0x00FF;
// A worksheet substream.
constexpr std::uint16_t kIndex = 0x020B;
constexpr std::uint16_t kCalcMode = 0x000D;
constexpr std::uint16_t kCalcCount = 0x000C;
constexpr std::uint16_t kCalcRefMode = 0x000F;
constexpr std::uint16_t kCalcIter = 0x0011;
constexpr std::uint16_t kCalcDelta = 0x0010;
constexpr std::uint16_t kCalcSaveRecalc = 0x005F;
constexpr std::uint16_t kPrintRowCol = 0x002A;
constexpr std::uint16_t kPrintGrid = 0x002B;
constexpr std::uint16_t kGridSet = 0x0082;
constexpr std::uint16_t kGuts = 0x0080;
constexpr std::uint16_t kDefaultRowHeight = 0x0225;
constexpr std::uint16_t kWsBool = 0x0081;
constexpr std::uint16_t kHeader = 0x0014;
constexpr std::uint16_t kFooter = 0x0015;
constexpr std::uint16_t kHCenter = 0x0083;
constexpr std::uint16_t kVCenter = 0x0084;
constexpr std::uint16_t kLeftMargin = 0x0026;
constexpr std::uint16_t kRightMargin = 0x0027;
constexpr std::uint16_t kTopMargin = 0x0028;
constexpr std::uint16_t kBottomMargin = 0x0029;
constexpr std::uint16_t kSetup = 0x00A1;
constexpr std::uint16_t kDefColWidth = 0x0055;
constexpr std::uint16_t kColInfo = 0x007D;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kRow = 0x0208;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kBlank = 0x0201;
constexpr std::uint16_t kDbCell = 0x00D7;
constexpr std::uint16_t kWindow2 = 0x023E;
constexpr std::uint16_t kPlv = 0x088B;
constexpr std::uint16_t kScl = 0x00A0;
constexpr std::uint16_t kPane = 0x0041;
constexpr std::uint16_t kSelection = 0x001D;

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

// Takes the records of a substream in the order its grammar gives them: each Take names the
// record (or records) that the grammar puts next, so a record out of its place, or one the
// grammar does not allow there, breaks the invariant.
class GrammarCursor {
 public:
  GrammarCursor(const Bytes& stream, std::size_t at)
      : stream_(stream), next_(RecordAt(stream, at)) {}

  const Record& Peek() const { return next_; }
  // The next record, which must be of `type`.
  Record Take(std::uint16_t type) {
    FUZZ_CHECK(next_.type == type);
    return Advance();
  }
  // The next record if it is of `type`.
  std::optional<Record> TakeOptional(std::uint16_t type) {
    if (next_.type != type) return std::nullopt;
    return Advance();
  }
  // The records of `type` that come next, at least `least` and at most `most` of them.
  std::vector<Record> TakeRepeated(std::uint16_t type, std::size_t least, std::size_t most) {
    std::vector<Record> records;
    while (next_.type == type && records.size() < most) records.push_back(Advance());
    FUZZ_CHECK(records.size() >= least);
    return records;
  }
  // A record whose data is one 2-byte value, taken with that value.
  std::uint16_t TakeValue(std::uint16_t type) {
    const Record record = Take(type);
    FUZZ_CHECK(record.size == 2);
    return U16(stream_, record.Data());
  }
  // EOF, which ends the substream; returns where the next one starts.
  std::size_t TakeEof() {
    FUZZ_CHECK(next_.type == kEof && next_.size == 0);
    return next_.End();
  }

 private:
  Record Advance() {
    const Record taken = next_;
    next_ = RecordAt(stream_, taken.End());
    return taken;
  }

  const Bytes& stream_;
  Record next_;
};

void CheckBof(const Bytes& stream, const Record& bof, std::uint16_t substream) {
  FUZZ_CHECK(bof.size == 16);
  FUZZ_CHECK(U16(stream, bof.Data()) == 0x0600 && U16(stream, bof.Data() + 2) == substream);
}

// The globals substream: WORKBOOKCONTENT of the workbook grammar, with the records a workbook of
// text cells has. Returns where it ends.
std::size_t ReadGlobals(const Bytes& stream, XlsWorkbook& book, std::vector<SheetEntry>& entries) {
  GrammarCursor records(stream, 0);
  CheckBof(stream, records.Take(kBof), 0x0005);
  FUZZ_CHECK(records.TakeValue(kInterfaceHdr) == 1200);
  records.Take(kMms);
  FUZZ_CHECK(records.Take(kInterfaceEnd).size == 0);
  FUZZ_CHECK(records.Take(kWriteAccess).size == 112);
  FUZZ_CHECK(records.TakeValue(kCodePage) == 1200);
  FUZZ_CHECK(records.TakeValue(kDsf) == 0);
  const Record tabIds = records.Take(kRrTabId);
  for (const std::uint16_t type : {kWinProtect, kProtect, kPassword, kProt4Rev, kProt4RevPass}) {
    FUZZ_CHECK(records.TakeValue(type) == 0);
  }
  records.TakeRepeated(kWindow1, 1, SIZE_MAX);
  for (const std::uint16_t type :
       {kBackup, kHideObj, kDate1904, kCalcPrecision, kRefreshAll, kBookBool}) {
    records.TakeValue(type);
  }
  // FORMATTING: fonts, number formats, at least 16 XFs and the styles.
  records.TakeRepeated(kFont, 1, 510);
  records.TakeRepeated(kFormat, 8, 218);
  FUZZ_CHECK(records.TakeRepeated(kXf, 16, SIZE_MAX).size() >= 17);
  records.TakeRepeated(kStyle, 0, SIZE_MAX);
  records.TakeValue(kUsesElfs);
  for (const Record& record : records.TakeRepeated(kBoundSheet, 1, SIZE_MAX)) {
    FUZZ_CHECK(record.size >= 8);
    const std::size_t length = stream[record.Data() + 6];
    FUZZ_CHECK(stream[record.Data() + 7] == 0 && record.size == 8 + length);
    FUZZ_CHECK(U16(stream, record.Data() + 4) == 0);  // a visible worksheet
    entries.push_back(
        {U32(stream, record.Data()), std::string(stream.begin() + record.Data() + 8,
                                                 stream.begin() + record.Data() + 8 + length)});
  }
  FUZZ_CHECK(tabIds.size == 2 * entries.size());
  FUZZ_CHECK(records.Take(kCountry).size == 4);
  // SHAREDSTRINGS: the SST and its CONTINUE records, then EXTSST, which the grammar requires.
  std::vector<Record> parts = {records.Take(kSst)};
  for (const Record& part : records.TakeRepeated(kContinue, 0, SIZE_MAX)) parts.push_back(part);
  ReadSst(stream, std::move(parts), records.Take(kExtSst), book);
  return records.TakeEof();
}

// What a block's ROW record says of its row.
struct RowRecord {
  Record record;
  std::uint16_t row;
  std::uint16_t firstColumn;
  std::uint16_t endColumn;
};

RowRecord ReadRow(const Bytes& stream, const Record& record) {
  FUZZ_CHECK(record.size == 16);
  const std::size_t at = record.Data();
  RowRecord row{record, U16(stream, at), U16(stream, at + 2), U16(stream, at + 4)};
  FUZZ_CHECK(row.firstColumn < row.endColumn && row.endColumn <= 256);
  FUZZ_CHECK(U16(stream, at + 6) >= 2 && U16(stream, at + 6) <= 8192);  // a height
  FUZZ_CHECK(U16(stream, at + 8) == 0);
  FUZZ_CHECK(stream[at + 13] == 0x01);  // the bit the format requires set
  return row;
}

XlsCell ReadCell(const Bytes& stream, const Record& record, std::size_t strings) {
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
  return cell;
}

// One block of the cell table: its ROW records, the cells of those rows in the order of the rows
// and of the columns within each, and the DBCELL whose offsets lead to the block's first ROW and
// to each row's first cell. The block's rows lie within 32 consecutive rows. Returns the DBCELL.
Record ReadRowBlock(const Bytes& stream, GrammarCursor& records, std::size_t strings,
                    XlsSheet& sheet) {
  std::vector<RowRecord> rows;
  for (const Record& record : records.TakeRepeated(kRow, 1, 32)) {
    rows.push_back(ReadRow(stream, record));
    FUZZ_CHECK(rows.size() == 1 || rows[rows.size() - 2].row < rows.back().row);
  }
  FUZZ_CHECK(rows.back().row - rows.front().row < 32);
  // Rows of earlier blocks come before.
  FUZZ_CHECK(sheet.cells.empty() || sheet.cells.back().row < rows.front().row);

  std::vector<std::size_t> firstCells;
  std::size_t row = 0;
  std::optional<std::uint16_t> lastColumn;
  while (records.Peek().type == kLabelSst || records.Peek().type == kBlank) {
    const Record record = records.Peek();
    const XlsCell cell = ReadCell(stream, records.Take(record.type), strings);
    // A cell of the current row, or of a later row of the block (the rows between it done).
    while (row < rows.size() && cell.row != rows[row].row) {
      FUZZ_CHECK(lastColumn && *lastColumn + 1 == rows[row].endColumn);
      ++row;
      lastColumn.reset();
    }
    FUZZ_CHECK(row < rows.size());
    if (!lastColumn) {
      FUZZ_CHECK(cell.column == rows[row].firstColumn);
      firstCells.push_back(record.start);
    } else {
      FUZZ_CHECK(*lastColumn < cell.column);
    }
    lastColumn = cell.column;
    sheet.cells.push_back(cell);
  }
  // Every ROW has its cells, and the last ends where its ROW says.
  FUZZ_CHECK(row + 1 == rows.size() && lastColumn && *lastColumn + 1 == rows[row].endColumn);

  const Record dbCell = records.Take(kDbCell);
  FUZZ_CHECK(dbCell.size == 4 + 2 * rows.size());
  FUZZ_CHECK(U32(stream, dbCell.Data()) == dbCell.start - rows.front().record.start);
  std::size_t from = rows.front().record.End();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    FUZZ_CHECK(U16(stream, dbCell.Data() + 4 + 2 * i) == firstCells[i] - from);
    from = firstCells[i];
  }
  return dbCell;
}

// One worksheet substream from its BOF: WORKSHEETCONTENT of the worksheet grammar with the
// records a sheet of text cells has, the INDEX checked against where the DEFCOLWIDTH and the
// DBCELL records really stand. Returns where it ends.
std::size_t ReadSheet(const Bytes& stream, std::size_t at, std::size_t strings, XlsSheet& sheet) {
  GrammarCursor records(stream, at);
  CheckBof(stream, records.Take(kBof), 0x0010);
  const Record index = records.Take(kIndex);
  FUZZ_CHECK(index.size >= 16 && (index.size - 16) % 4 == 0);
  FUZZ_CHECK(U32(stream, index.Data()) == 0);
  // GLOBALS: the calculation settings, the print settings, GUTS, DEFAULTROWHEIGHT and WSBOOL.
  for (const std::uint16_t type : {kCalcMode, kCalcCount, kCalcRefMode, kCalcIter}) {
    records.TakeValue(type);
  }
  FUZZ_CHECK(records.Take(kCalcDelta).size == 8);
  for (const std::uint16_t type : {kCalcSaveRecalc, kPrintRowCol, kPrintGrid, kGridSet}) {
    records.TakeValue(type);
  }
  FUZZ_CHECK(records.Take(kGuts).size == 8);
  FUZZ_CHECK(records.Take(kDefaultRowHeight).size == 4);
  records.TakeValue(kWsBool);
  // PAGESETUP
  records.Take(kHeader);
  records.Take(kFooter);
  records.TakeValue(kHCenter);
  records.TakeValue(kVCenter);
  for (const std::uint16_t margin : {kLeftMargin, kRightMargin, kTopMargin, kBottomMargin}) {
    records.TakeOptional(margin);
  }
  FUZZ_CHECK(records.Take(kSetup).size == 34);
  // COLUMNS, then DIMENSIONS.
  const Record defColWidth = records.Take(kDefColWidth);
  FUZZ_CHECK(defColWidth.size == 2);
  records.TakeRepeated(kColInfo, 0, 255);
  const Record dimensions = records.Take(kDimensions);
  FUZZ_CHECK(dimensions.size == 14);

  std::vector<std::size_t> dbCells;
  while (records.Peek().type == kRow) {
    dbCells.push_back(ReadRowBlock(stream, records, strings, sheet).start);
  }

  // WINDOW: WINDOW2 after the cells, then its optional records and the selections.
  FUZZ_CHECK(records.Take(kWindow2).size == 18);
  for (const std::uint16_t type : {kPlv, kScl, kPane}) records.TakeOptional(type);
  records.TakeRepeated(kSelection, 0, SIZE_MAX);
  const std::size_t end = records.TakeEof();

  // DIMENSIONS and INDEX: the first used row and column, and one past the last of each.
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
  FUZZ_CHECK(U32(stream, index.Data() + 4) == firstRow);
  FUZZ_CHECK(U32(stream, index.Data() + 8) == endRow);
  // INDEX points at DEFCOLWIDTH and at every DBCELL, in order.
  FUZZ_CHECK(U32(stream, index.Data() + 12) == defColWidth.start);
  FUZZ_CHECK((index.size - 16) / 4 == dbCells.size());
  for (std::size_t i = 0; i < dbCells.size(); ++i) {
    FUZZ_CHECK(U32(stream, index.Data() + 16 + 4 * i) == dbCells[i]);
  }
  return end;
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
