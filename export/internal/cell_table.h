// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "export/internal/biff_stream.h"
#include "export/spreadsheet_model.h"

namespace vorlane {

// The bounds of a sheet's used cells, as DIMENSIONS and INDEX give them (last row and column + 1);
// all zero for a sheet without cells.
struct UsedArea {
  std::uint32_t firstRow = 0;
  std::uint32_t endRow = 0;
  std::uint16_t firstColumn = 0;
  std::uint16_t endColumn = 0;
};

// The cell table of one worksheet as the format lays it out: the rows that hold cells, in blocks
// of the rows 0-31, 32-63 and so on; each block its ROW records, then the rows' cells (LABELSST or
// BLANK), then a DBCELL that points back at the block's first ROW and at each row's first cell.
// The INDEX record before the table points at every DBCELL, so the blocks are measured before
// anything is written: a cheap pass over the cells that keeps only each block's size.
class CellTable {
 public:
  explicit CellTable(const WorksheetCells& sheet);

  const UsedArea& Area() const { return area_; }
  std::size_t BlockCount() const { return blocks_.size(); }
  // The bytes Write puts into the stream.
  std::size_t StreamSize() const { return streamSize_; }
  // Where each block's DBCELL stands when the table starts at stream position `start`.
  std::vector<std::uint32_t> DbCellPositions(std::size_t start) const;

  // Writes the table. `nextString` walks the SST indexes of the valued cells, in the order of
  // the sheet's cells.
  void Write(BiffStream& stream, const std::uint32_t*& nextString) const;

 private:
  struct Block {
    std::uint32_t firstRow;  // the block's first row of the sheet (a multiple of 32)
    std::uint32_t rows;      // the rows in it that hold cells
    std::uint32_t size;      // its bytes, DBCELL included
  };

  void WriteBlock(BiffStream& stream, const Block& block, const std::uint32_t*& nextString) const;

  const WorksheetCells& sheet_;
  UsedArea area_;
  std::vector<Block> blocks_;
  std::size_t streamSize_ = 0;
};

}  // namespace vorlane
