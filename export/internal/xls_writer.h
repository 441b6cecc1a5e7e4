// SPDX-License-Identifier: MIT
#pragma once

#include "export/internal/byte_sink.h"
#include "export/spreadsheet_model.h"

namespace vorlane {

// The Workbook stream of an Excel 97-2003 (BIFF8) workbook holding `sheets` (at least one, none
// of them null), in the order and with the records the format's grammar gives: every cell with
// a value is a shared string (LABELSST), a cell with the number format "@" uses a cell format of
// the built-in text format 49, texts go from GBK to UTF-16 and are cut at 32,767 characters.
// Padded to at least 4096 bytes. Empty when there is no sheet.
Bytes BuildXlsWorkbookStream(const SheetList& sheets);

// The whole .xls file: that stream as "Workbook" in a compound file, written to the sink as it
// is made (every size and position is worked out first, from the cells), so that the file is
// never held whole. False when there is no sheet or the sink fails.
bool WriteXlsWorkbook(ByteSink& sink, const SheetList& sheets);

}  // namespace vorlane
