// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/internal/biff_stream.h"

namespace vorlane {

// The globals substream's records from its BOF to the last BOUNDSHEET and COUNTRY, in the order
// the workbook grammar gives them: the records it makes mandatory, with the values Excel 97-2003
// writes for a new workbook, the fonts, number formats, cell formats and style the cells use,
// and one BOUNDSHEET per sheet at `sheetOffsets` (stream positions of the sheets' BOF records).
// The shared string table and EOF follow.
void PutGlobalsBeforeStrings(BiffStream& stream, const std::vector<std::string>& sheetNames,
                             const std::vector<std::uint32_t>& sheetOffsets);

}  // namespace vorlane
