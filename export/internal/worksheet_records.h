// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "export/internal/biff_stream.h"
#include "export/internal/cell_table.h"

namespace vorlane {

// What the INDEX record at the top of a worksheet points at.
struct SheetIndex {
  UsedArea area;
  std::uint32_t defColWidthPosition = 0;  // stream position of the DEFCOLWIDTH record
  std::vector<std::uint32_t> dbCells;     // stream positions of the DBCELL records
};

// A worksheet substream's records before its cell table, in the worksheet grammar's order: BOF,
// INDEX, then the calculation, print and page settings the grammar makes mandatory, with Excel's
// defaults, up to (not including) DEFCOLWIDTH.
void PutSheetStart(BiffStream& stream, const SheetIndex& index);

// DEFCOLWIDTH and DIMENSIONS, which stand right before the cell table.
void PutColumnsAndDimensions(BiffStream& stream, const UsedArea& area);

// What follows the cell table: WINDOW2 (the first sheet is the one selected and shown), a
// SELECTION of cell A1 and EOF.
void PutSheetEnd(BiffStream& stream, bool firstSheet);

}  // namespace vorlane
