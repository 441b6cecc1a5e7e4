// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "export/internal/biff_stream.h"
#include "export/internal/stream_marks.h"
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
// The table knows its used area and its blocks before it is written, for the INDEX before it.
class CellTable {
 public:
  explicit CellTable(const WorksheetCells& sheet);

  const UsedArea& Area() const { return area_; }
  std::size_t BlockCount() const { return blockStarts_.size(); }

  // Writes the table of worksheet `sheet`, marking each DBCELL in `marks`. `nextString` walks
  // the SST indexes of the valued cells, in the order of the sheet's cells.
  void Write(BiffStream& stream, std::size_t sheet, StreamMarks& marks,
             const std::uint32_t*& nextString) const;

 private:
  void WriteBlock(BiffStream& stream, std::size_t sheet, std::size_t block, StreamMarks& marks,
                  const std::uint32_t*& nextString) const;

  const WorksheetCells& sheet_;
  UsedArea area_;
  std::vector<std::uint32_t>
      blockStarts_;  // each block's first row of the sheet (a multiple of 32)
};

}  // namespace vorlane
