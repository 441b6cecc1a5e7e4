// SPDX-License-Identifier: MIT
#include "export/internal/cell_table.h"

#include <algorithm>

#include "export/internal/biff_record_types.h"

namespace vorlane {

namespace {

constexpr std::uint32_t kRowsPerBlock = 32;
constexpr std::size_t kRowRecordSize = biff::kRecordHeaderSize + 16;
constexpr std::size_t kLabelSstRecordSize = biff::kRecordHeaderSize + 10;
constexpr std::size_t kBlankRecordSize = biff::kRecordHeaderSize + 6;

std::size_t DbCellSize(std::uint32_t rows) {
  return biff::kRecordHeaderSize + 4 + 2 * std::size_t{rows};
}

std::uint8_t Byte(unsigned value, int shift) { return static_cast<std::uint8_t>(value >> shift); }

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
  const unsigned endColumn = lastColumn + 1u;
  const std::uint8_t record[kRowRecordSize] = {
      Byte(biff::kRow, 0), Byte(biff::kRow, 8), 16, 0, Byte(row, 0), Byte(row, 8),
      Byte(firstColumn, 0), Byte(firstColumn, 8), Byte(endColumn, 0), Byte(endColumn, 8),
      Byte(biff::kDefaultRowTwips, 0), Byte(biff::kDefaultRowTwips, 8), 0, 0, 0, 0,
      // Outline level 0, default height, no row format (its XF field still names the
      // default 15), and the bit the format requires set.
      0, 0x01, Byte(biff::kGeneralCellXf, 0), Byte(biff::kGeneralCellXf, 8)};
  stream.PutWholeRecord(record, sizeof record);
}

void PutLabelSst(BiffStream& stream, unsigned row, unsigned column, unsigned xf,
                 std::uint32_t stringIndex) {
  const std::uint8_t record[kLabelSstRecordSize] = {Byte(biff::kLabelSst, 0),
                                                    Byte(biff::kLabelSst, 8),
                                                    10,
                                                    0,
                                                    Byte(row, 0),
                                                    Byte(row, 8),
                                                    Byte(column, 0),
                                                    Byte(column, 8),
                                                    Byte(xf, 0),
                                                    Byte(xf, 8),
                                                    Byte(stringIndex, 0),
                                                    Byte(stringIndex, 8),
                                                    Byte(stringIndex, 16),
                                                    Byte(stringIndex, 24)};
  stream.PutWholeRecord(record, sizeof record);
}

void PutBlank(BiffStream& stream, unsigned row, unsigned column, unsigned xf) {
  const std::uint8_t record[kBlankRecordSize] = {Byte(biff::kBlank, 0),
                                                 Byte(biff::kBlank, 8),
                                                 6,
                                                 0,
                                                 Byte(row, 0),
                                                 Byte(row, 8),
                                                 Byte(column, 0),
                                                 Byte(column, 8),
                                                 Byte(xf, 0),
                                                 Byte(xf, 8)};
  stream.PutWholeRecord(record, sizeof record);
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
    if (blocks_.empty() || blocks_.back().firstRow != blockStart) {
      blocks_.push_back({blockStart, 0, static_cast<std::uint32_t>(DbCellSize(0))});
    }
    Block& block = blocks_.back();
    std::size_t size = kRowRecordSize + 2;  // its ROW record and its offset in the DBCELL
    for (std::size_t c = first; c <= last; ++c) {
      const SheetCell& cell = rows[r][c];
      if (cell.IsUsed()) size += cell.hasValue ? kLabelSstRecordSize : kBlankRecordSize;
    }
    ++block.rows;
    block.size += static_cast<std::uint32_t>(size);
  }
  for (const Block& block : blocks_) streamSize_ += block.size;
}

std::vector<std::uint32_t> CellTable::DbCellPositions(std::size_t start) const {
  std::vector<std::uint32_t> positions;
  positions.reserve(blocks_.size());
  std::size_t at = start;
  for (const Block& block : blocks_) {
    at += block.size;
    positions.push_back(static_cast<std::uint32_t>(at - DbCellSize(block.rows)));
  }
  return positions;
}

void CellTable::Write(BiffStream& stream, const std::uint32_t*& nextString) const {
  for (const Block& block : blocks_) WriteBlock(stream, block, nextString);
}

void CellTable::WriteBlock(BiffStream& stream, const Block& block,
                           const std::uint32_t*& nextString) const {
  const auto& rows = sheet_.Rows();
  const std::size_t endRow =
      std::min<std::size_t>(RowsOnSheet(sheet_), std::size_t{block.firstRow} + kRowsPerBlock);

  // The block's rows that hold cells, with their first and last used column, found once.
  struct UsedRow {
    std::size_t row;
    std::uint16_t first;
    std::uint16_t last;
  };
  UsedRow used[kRowsPerBlock];
  std::size_t rowCount = 0;
  for (std::size_t r = block.firstRow; r < endRow; ++r) {
    UsedRow& row = used[rowCount];
    row.row = r;
    if (UsedColumns(rows[r], row.first, row.last)) ++rowCount;
  }

  const std::size_t firstRowRecord = stream.Position();
  for (std::size_t i = 0; i < rowCount; ++i) {
    PutRow(stream, static_cast<std::uint32_t>(used[i].row), used[i].first, used[i].last);
  }

  // The DBCELL's offsets: to each row's first cell from the one before it, the first one from
  // the end of the block's first ROW record.
  std::uint16_t cellOffsets[kRowsPerBlock];
  std::size_t previous = firstRowRecord + kRowRecordSize;
  for (std::size_t i = 0; i < rowCount; ++i) {
    const std::size_t r = used[i].row;
    cellOffsets[i] = static_cast<std::uint16_t>(stream.Position() - previous);
    previous = stream.Position();
    for (unsigned c = used[i].first; c <= used[i].last; ++c) {
      const SheetCell& cell = rows[r][c];
      if (!cell.IsUsed()) continue;
      const unsigned xf = cell.textFormat ? biff::kTextCellXf : biff::kGeneralCellXf;
      if (cell.hasValue) {
        PutLabelSst(stream, static_cast<unsigned>(r), c, xf, *nextString++);
      } else {
        PutBlank(stream, static_cast<unsigned>(r), c, xf);
      }
    }
  }

  stream.BeginRecord(biff::kDbCell);
  stream.PutU32(static_cast<std::uint32_t>(stream.RecordStart() - firstRowRecord));
  for (std::size_t i = 0; i < rowCount; ++i) stream.PutU16(cellOffsets[i]);
  stream.EndRecord();
}

}  // namespace vorlane
