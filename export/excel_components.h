// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "common/text_types.h"
#include "export/spreadsheet_model.h"

// The window's two automation components: the program (the running spreadsheet application)
// and the workbook (what is being written in it).

namespace vorlane {

// The window's spreadsheet-application component: holds the program's reference to one running
// spreadsheet application. No operation throws; a failure leaves the reference absent.
class ExcelProgram {
 public:
  ExcelProgram() = default;
  ExcelProgram(const ExcelProgram&) = delete;
  ExcelProgram& operator=(const ExcelProgram&) = delete;

  // Releases the application of an earlier start (which goes on as it is) and starts a new,
  // invisible one. False when none could be started.
  bool Start();
  // Shows (or hides) the application; nothing without one.
  void SetVisible(bool visible);

  // The application; null until started.
  const std::shared_ptr<SpreadsheetApplication>& Application() const { return application_; }

  // How applications started from now on show a saved workbook; without an opener nothing is
  // shown.
  void SetDesktopOpener(DesktopOpener opener) { opener_ = std::move(opener); }

 private:
  DesktopOpener opener_;
  std::shared_ptr<SpreadsheetApplication> application_;
};

using Excel程序 = ExcelProgram;

// The window's workbook component: the workbook, worksheet and cell range being written. Every
// operation catches its own failures and gives false (or nothing); an operation whose reference
// is absent does nothing.
class ExcelWorkbook {
 public:
  ExcelWorkbook() = default;
  ExcelWorkbook(const ExcelWorkbook&) = delete;
  ExcelWorkbook& operator=(const ExcelWorkbook&) = delete;

  // Releases every reference and empties both addresses.
  void Reset();

  // Resets, then makes a new workbook in `program`'s application and takes sheet 1 of it as the
  // current worksheet. Without an application the component stays empty.
  bool NewWorkbook(const ExcelProgram& program);
  // Takes sheet `number` (counted from 1) of the sheets as the current worksheet.
  bool SelectWorksheet(int number);
  // Adds an empty worksheet after the last and takes it as the current worksheet.
  bool AddWorksheet();

  // Only stores the corner; the range is taken when the end address is set.
  void SetStartAddress(const Text& address) { startAddress_ = address; }
  // Stores the corner and takes the range between the two addresses from the current worksheet.
  // When that fails the previous range stays current.
  bool SetEndAddress(const Text& address);

  bool SetNumberFormatLocal(const Text& format);
  bool SetValue(const Text& value);

  // Saves through the current worksheet, when there is an owner. `path` is a file name in the
  // file system's own encoding. False when nothing was saved there.
  bool SaveAs(const std::string& path);
  // Opens `path` in the application; on success the opened workbook becomes the owner and its
  // sheets the sheets. The current worksheet and range stay.
  bool Open(const std::string& path);

  // Whether a save has a workbook to go through.
  bool HasOwner() const { return owner_ != nullptr; }

 private:
  std::shared_ptr<SpreadsheetWorkbooks> workbooks_;
  std::shared_ptr<SheetsOwner> owner_;
  std::shared_ptr<SpreadsheetSheets> sheets_;
  std::shared_ptr<SpreadsheetWorksheet> worksheet_;
  std::shared_ptr<SpreadsheetRange> range_;
  Text startAddress_;
  Text endAddress_;
};

using Excel工作簿 = ExcelWorkbook;

}  // namespace vorlane
