// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

#include "common/result_list.h"
#include "export/excel_components.h"

namespace vorlane {

// The workbook the export writes, in the run directory.
inline constexpr char kExportFileName[] = "采集的数据.xls";

// Run directory (without a trailing separator) + "/" + kExportFileName.
std::string ExportFilePath(const std::string& runDirectory);

// What the export button does: starts a new application in `excelProgram`, writes every row of
// `resultList` (under a row of column titles) cell by cell into a new workbook held by
// `excelWorkbook`, saves it as kExportFileName in `runDirectory` (a directory name in the file
// system's own encoding; empty when unknown) replacing the old export there, shows the
// application and opens the file. Where `runDirectory` cannot hold the file, the workbook goes to
// the user's documents folder, else the home folder, else the temporary folder, and that file is
// opened; the old export in `runDirectory` stays as it was. Nothing is opened that this export
// did not write.
// `processPendingMessages` runs before each row and each cell so the window stays responsive;
// rows it adds at the top of the list are not part of this export. A list longer than one sheet
// goes on in further sheets, each with its title row. A call made while an export is running
// (from `processPendingMessages`) does nothing. Nothing is reported; nothing throws.
void OnExportClicked(ResultList& resultList, ExcelProgram& excelProgram,
                     ExcelWorkbook& excelWorkbook, const std::string& runDirectory,
                     const std::function<void()>& processPendingMessages);

}  // namespace vorlane
