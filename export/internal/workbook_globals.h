// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "export/internal/biff_stream.h"
#include "export/internal/shared_string_table.h"
#include "export/internal/stream_marks.h"

namespace vorlane {

// The globals substream, in the order of the workbook grammar: the records it makes mandatory,
// with the values Excel 97-2003 writes for a new workbook, the fonts, number formats, cell
// formats and style the cells use, one BOUNDSHEET per sheet at the sheet's BOF as `marks` hold
// it, the shared strings, and EOF.
void PutGlobals(BiffStream& stream, const std::vector<std::string>& sheetNames,
                const SharedStringTable& strings, const StreamMarks& marks);

}  // namespace vorlane
