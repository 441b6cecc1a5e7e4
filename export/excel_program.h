// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "export/desktop_opener.h"
#include "export/spreadsheet_application.h"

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
  // Releases the application reference.
  void Reset() { application_.reset(); }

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

}  // namespace vorlane
