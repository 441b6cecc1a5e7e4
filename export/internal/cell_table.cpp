// SPDX-License-Identifier: MIT
#include "export/internal/cell_table.h"

#include <algorithm>

#include "export/internal/biff_record_types.h"

namespace vorlane {

namespace {

constexpr std::uint32_t kRowsPerBlock = 32;

using U16 = std::uint16_t;

// The rows of a sheet that fit on it, and of each row the cells that fit.
std::size_t RowsOnSheet(const WorksheetCells& sheet) {
  return std::min<std::size_t>(sheet.Rows().size(), kSheetRows);
}

std::size_t ColumnsOnSheet(const std::vector<SheetCell>& row) {
  return std::min<std::size_t>(row.size(), kSheetColumns);
}

// The columns of a row's first and last used cell; false when none is used.
bool UsedColumns(const std::vector<SheetCell>& row, std::uint16_t& first, std::uint16_t& last) {
  const std::size_t columns = ColumnsOnSheet(row);
  std::size_t c = 0;
  while (c < columns && !row[c].IsUsed()) ++c;
  if (c == columns) return false;
  first = static_cast<std::uint16_t>(c);
  std::size_t end = columns;
  while (!row[end - 1].IsUsed()) --end;
  last = static_cast<std::uint16_t>(end - 1);
  return true;
}

void PutRow(BiffStream& stream, std::uint32_t row, std::uint16_t firstColumn,
            std::uint16_t lastColumn) {
  PutFixedRecord(stream, biff::kRow, U16{static_cast<std::uint16_t>(row)}, firstColumn,
                 U16{static_cast<std::uint16_t>(lastColumn + 1u)}, biff::kDefaultRowTwips, U16{0},
                 U16{0},
                 // Outline level 0, default height, no row format (its XF field still names the
                 // default 15), and the bit the format requires set.
                 U16{0x0100}, biff::kGeneralCellXf);
}

void PutLabelSst(BiffStream& stream, std::uint16_t row, std::uint16_t column, std::uint16_t xf,
                 std::uint32_t stringIndex) {
  PutFixedRecord(stream, biff::kLabelSst, row, column, xf, stringIndex);
}

void PutBlank(BiffStream& stream, std::uint16_t row, std::uint16_t column, std::uint16_t xf) {
  PutFixedRecord(stream, biff::kBlank, row, column, xf);
}

}  // namespace

CellTable::CellTable(const WorksheetCells& sheet) : sheet_(sheet) {
  const auto& rows = sheet.Rows();
  bool any = false;
  for (std::size_t r = 0; r < RowsOnSheet(sheet); ++r) {
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    if (!UsedColumns(rows[r], first, last)) continue;
    const auto row = static_cast<std::uint32_t>(r);
    if (!any) area_ = {row, row + 1, first, static_cast<std::uint16_t>(last + 1)};
    any = true;
    area_.endRow = row + 1;
    area_.firstColumn = std::min(area_.firstColumn, first);
    area_.endColumn = std::max(area_.endColumn, static_cast<std::uint16_t>(last + 1));

    const std::uint32_t blockStart = row - row % kRowsPerBlock;
    if (blockStarts_.empty() || blockStarts_.back() != blockStart) {
      blockStarts_.push_back(blockStart);
    }
  }
}

void CellTable::Write(BiffStream& stream, std::size_t sheet, StreamMarks& marks,
                      const std::uint32_t*& nextString) const {
  for (std::size_t block = 0; block < blockStarts_.size(); ++block) {
    WriteBlock(stream, sheet, block, marks, nextString);
  }
}

void CellTable::WriteBlock(BiffStream& stream, std::size_t sheet, std::size_t block,
                           StreamMarks& marks, const std::uint32_t*& nextString) const {
  const auto& rows = sheet_.Rows();
  const std::uint32_t firstRow = blockStarts_[block];
  const std::size_t endRow =
      std::min<std::size_t>(RowsOnSheet(sheet_), std::size_t{firstRow} + kRowsPerBlock);

  // The block's rows that hold cells, with their first and last used column, found once.
  struct UsedRow {
    std::size_t row;
    std::uint16_t first;
    std::uint16_t last;
  };
  UsedRow used[kRowsPerBlock];
  std::size_t rowCount = 0;
  for (std::size_t r = firstRow; r < endRow; ++r) {
    UsedRow& row = used[rowCount];
    row.row = r;
    if (UsedColumns(rows[r], row.first, row.last)) ++rowCount;
  }

  const std::size_t firstRowRecord = stream.Position();
  std::size_t firstRowRecordEnd = firstRowRecord;
  for (std::size_t i = 0; i < rowCount; ++i) {
    PutRow(stream, static_cast<std::uint32_t>(used[i].row), used[i].first, used[i].last);
    if (i == 0) firstRowRecordEnd = stream.Position();
  }

  // The DBCELL's offsets: to each row's first cell from the one before it, the first one from
  // the end of the block's first ROW record.
  std::uint16_t cellOffsets[kRowsPerBlock];
  std::size_t previous = firstRowRecordEnd;
  for (std::size_t i = 0; i < rowCount; ++i) {
    const auto row = static_cast<std::uint16_t>(used[i].row);
    cellOffsets[i] = static_cast<std::uint16_t>(stream.Position() - previous);
    previous = stream.Position();
    for (std::uint16_t c = used[i].first; c <= used[i].last; ++c) {
      const SheetCell& cell = rows[used[i].row][c];
      if (!cell.IsUsed()) continue;
      const std::uint16_t xf = cell.textFormat ? biff::kTextCellXf : biff::kGeneralCellXf;
      if (cell.hasValue) {
        PutLabelSst(stream, row, c, xf, *nextString++);
      } else {
        PutBlank(stream, row, c, xf);
      }
    }
  }

  marks.AtDbCell(stream, sheet, block);
  stream.BeginRecord(biff::kDbCell);
  stream.PutU32(static_cast<std::uint32_t>(stream.RecordStart() - firstRowRecord));
  for (std::size_t i = 0; i < rowCount; ++i) stream.PutU16(cellOffsets[i]);
  stream.EndRecord();
}

}  // namespace vorlane
