// SPDX-License-Identifier: MIT
// The reader's grammar part: each substream's records in the order the workbook and worksheet
// grammars give them, the cell table's blocks, and the INDEX, DBCELL and DIMENSIONS that describe
// them. The record numbers are the writer's own table; everything else is read here from the
// format's rules.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/internal/biff_record_types.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/xls_reader.h"
#include "fuzz/xls_reader_records.h"

namespace vorlane::fuzz {

namespace xls {

Record RecordAt(const Bytes& stream, std::size_t at) {
  Record record{U16(stream, at), at, U16(stream, at + 2)};
  FUZZ_CHECK(record.size <= biff::kMaxRecordData);
  FUZZ_CHECK(record.End() <= stream.size());
  return record;
}

}  // namespace xls

namespace {

using xls::ReadSharedStrings;
using xls::Record;
using xls::RecordAt;
using xls::U16;
using xls::U32;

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
    FUZZ_CHECK(next_.type == biff::kEof && next_.size == 0);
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
  CheckBof(stream, records.Take(biff::kBof), biff::kBofWorkbookGlobals);
  FUZZ_CHECK(records.TakeValue(biff::kInterfaceHdr) == 1200);
  records.Take(biff::kMms);
  FUZZ_CHECK(records.Take(biff::kInterfaceEnd).size == 0);
  FUZZ_CHECK(records.Take(biff::kWriteAccess).size == 112);
  FUZZ_CHECK(records.TakeValue(biff::kCodePage) == 1200);
  FUZZ_CHECK(records.TakeValue(biff::kDsf) == 0);
  const Record tabIds = records.Take(biff::kRrTabId);
  for (const std::uint16_t type :
       {biff::kWinProtect, biff::kProtect, biff::kPassword, biff::kProt4Rev, biff::kProt4RevPass}) {
    FUZZ_CHECK(records.TakeValue(type) == 0);
  }
  records.TakeRepeated(biff::kWindow1, 1, SIZE_MAX);
  for (const std::uint16_t type : {biff::kBackup, biff::kHideObj, biff::kDate1904,
                                   biff::kCalcPrecision, biff::kRefreshAll, biff::kBookBool}) {
    records.TakeValue(type);
  }
  // FORMATTING: fonts, number formats, at least 16 XFs and the styles.
  records.TakeRepeated(biff::kFont, 1, 510);
  records.TakeRepeated(biff::kFormat, 8, 218);
  FUZZ_CHECK(records.TakeRepeated(biff::kXf, 16, SIZE_MAX).size() >= 17);
  records.TakeRepeated(biff::kStyle, 0, SIZE_MAX);
  records.TakeValue(biff::kUsesElfs);
  for (const Record& record : records.TakeRepeated(biff::kBoundSheet, 1, SIZE_MAX)) {
    FUZZ_CHECK(record.size >= 8);
    const std::size_t length = stream[record.Data() + 6];
    FUZZ_CHECK(stream[record.Data() + 7] == 0 && record.size == 8 + length);
    FUZZ_CHECK(U16(stream, record.Data() + 4) == 0);  // a visible worksheet
    entries.push_back(
        {U32(stream, record.Data()), std::string(stream.begin() + record.Data() + 8,
                                                 stream.begin() + record.Data() + 8 + length)});
  }
  FUZZ_CHECK(tabIds.size == 2 * entries.size());
  FUZZ_CHECK(records.Take(biff::kCountry).size == 4);
  // SHAREDSTRINGS: the SST and its CONTINUE records, then EXTSST, which the grammar requires.
  std::vector<Record> parts = {records.Take(biff::kSst)};
  for (const Record& part : records.TakeRepeated(biff::kContinue, 0, SIZE_MAX))
    parts.push_back(part);
  ReadSharedStrings(stream, std::move(parts), records.Take(biff::kExtSst), book);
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
               U16(stream, record.Data() + 4), record.type == biff::kLabelSst, 0};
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
  for (const Record& record : records.TakeRepeated(biff::kRow, 1, 32)) {
    rows.push_back(ReadRow(stream, record));
    FUZZ_CHECK(rows.size() == 1 || rows[rows.size() - 2].row < rows.back().row);
  }
  FUZZ_CHECK(rows.back().row - rows.front().row < 32);
  // Rows of earlier blocks come before.
  FUZZ_CHECK(sheet.cells.empty() || sheet.cells.back().row < rows.front().row);

  std::vector<std::size_t> firstCells;
  std::size_t row = 0;
  std::optional<std::uint16_t> lastColumn;
  while (records.Peek().type == biff::kLabelSst || records.Peek().type == biff::kBlank) {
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

  const Record dbCell = records.Take(biff::kDbCell);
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
  CheckBof(stream, records.Take(biff::kBof), biff::kBofWorksheet);
  const Record index = records.Take(biff::kIndex);
  FUZZ_CHECK(index.size >= 16 && (index.size - 16) % 4 == 0);
  FUZZ_CHECK(U32(stream, index.Data()) == 0);
  // GLOBALS: the calculation settings, the print settings, GUTS, DEFAULTROWHEIGHT and WSBOOL.
  for (const std::uint16_t type :
       {biff::kCalcMode, biff::kCalcCount, biff::kCalcRefMode, biff::kCalcIter}) {
    records.TakeValue(type);
  }
  FUZZ_CHECK(records.Take(biff::kCalcDelta).size == 8);
  for (const std::uint16_t type :
       {biff::kCalcSaveRecalc, biff::kPrintRowCol, biff::kPrintGrid, biff::kGridSet}) {
    records.TakeValue(type);
  }
  FUZZ_CHECK(records.Take(biff::kGuts).size == 8);
  FUZZ_CHECK(records.Take(biff::kDefaultRowHeight).size == 4);
  records.TakeValue(biff::kWsBool);
  // PAGESETUP
  records.Take(biff::kHeader);
  records.Take(biff::kFooter);
  records.TakeValue(biff::kHCenter);
  records.TakeValue(biff::kVCenter);
  for (const std::uint16_t margin :
       {biff::kLeftMargin, biff::kRightMargin, biff::kTopMargin, biff::kBottomMargin}) {
    records.TakeOptional(margin);
  }
  FUZZ_CHECK(records.Take(biff::kSetup).size == 34);
  // COLUMNS, then DIMENSIONS.
  const Record defColWidth = records.Take(biff::kDefColWidth);
  FUZZ_CHECK(defColWidth.size == 2);
  records.TakeRepeated(biff::kColInfo, 0, 255);
  const Record dimensions = records.Take(biff::kDimensions);
  FUZZ_CHECK(dimensions.size == 14);

  std::vector<std::size_t> dbCells;
  while (records.Peek().type == biff::kRow) {
    dbCells.push_back(ReadRowBlock(stream, records, strings, sheet).start);
  }

  // WINDOW: WINDOW2 after the cells, then its optional records and the selections.
  FUZZ_CHECK(records.Take(biff::kWindow2).size == 18);
  for (const std::uint16_t type : {biff::kPlv, biff::kScl, biff::kPane}) records.TakeOptional(type);
  records.TakeRepeated(biff::kSelection, 0, SIZE_MAX);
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
