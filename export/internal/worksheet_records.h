// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

#include "export/internal/biff_stream.h"
#include "export/internal/cell_table.h"
#include "export/internal/stream_marks.h"

namespace vorlane {

// Worksheet `sheet` of the workbook, in the order of the worksheet grammar: BOF, INDEX (pointing
// at DEFCOLWIDTH and at each DBCELL as `marks` hold them), the calculation and sheet settings and
// the page setup it makes mandatory, with Excel's defaults, DEFCOLWIDTH, DIMENSIONS, the cell
// table, WINDOW2 (the first sheet is the one selected and shown), a SELECTION of cell A1, and
// EOF. `nextString` walks the SST indexes of the valued cells, in the order of the sheet's cells.
void PutWorksheet(BiffStream& stream, std::size_t sheet, const CellTable& table, StreamMarks& marks,
                  const std::uint32_t*& nextString);

}  // namespace vorlane
