// SPDX-License-Identifier: MIT
#include "export/excel_components.h"

namespace vorlane {

// The earlier reference is dropped first, so a failed start leaves no application rather than the
// old one.
bool ExcelProgram::Start() {
  application_.reset();
  try {
    // Create throwing and Create returning null both end with no application and false.
    application_ = SpreadsheetApplication::Create(opener_);
  } catch (...) {
    application_.reset();
  }
  return application_ != nullptr;
}

void ExcelProgram::SetVisible(bool visible) {
  if (!application_) return;
  try {
    application_->SetVisible(visible);
  } catch (...) {
    // The failed call is dropped; the export goes on.
  }
}

namespace {

// Runs one automation step; whatever it throws is dropped and counts as a failure.
template <typename Step>
bool Guarded(Step step) {
  // To the caller, a step that returns false and a step that throws are the same.
  try {
    return step();
  } catch (...) {
    return false;
  }
}

}  // namespace

void ExcelWorkbook::Reset() {
  workbooks_.reset();
  owner_.reset();
  sheets_.reset();
  worksheet_.reset();
  range_.reset();
  startAddress_.clear();
  endAddress_.clear();
}

bool ExcelWorkbook::NewWorkbook(const ExcelProgram& program) {
  Reset();
  const auto& application = program.Application();
  if (!application) return false;
  // Each reference is stored as soon as it is obtained. After a failure part-way the earlier ones
  // stay set: when Sheets fails, workbooks_ and owner_ remain and HasOwner is true.
  return Guarded([&] {
    workbooks_ = application->Workbooks();
    if (!workbooks_ || !workbooks_->Add()) return false;
    owner_ = application->Application();
    if (!owner_) return false;
    sheets_ = owner_->Sheets();
    if (!sheets_) return false;
    worksheet_ = sheets_->Item(1);
    return worksheet_ != nullptr;
  });
}

bool ExcelWorkbook::SelectWorksheet(int number) {
  if (!sheets_) return false;
  return Guarded([&] {
    // A lookup that gives nothing keeps the previous worksheet current.
    auto worksheet = sheets_->Item(number);
    if (!worksheet) return false;
    worksheet_ = std::move(worksheet);
    return true;
  });
}

bool ExcelWorkbook::AddWorksheet() {
  if (!sheets_) return false;
  return Guarded([&] {
    auto worksheet = sheets_->Add();
    if (!worksheet) return false;
    worksheet_ = std::move(worksheet);
    return true;
  });
}

// The start address must already be set, since the range runs from it to this corner. For example,
// SetStartAddress("a1") then SetEndAddress("c7") takes a1:c7. The end address is stored even when
// taking the range fails.
bool ExcelWorkbook::SetEndAddress(const Text& address) {
  return Guarded([&] {
    endAddress_ = address;
    if (!worksheet_) return false;
    auto range = worksheet_->Range(startAddress_, endAddress_);
    if (!range) return false;
    range_ = std::move(range);
    return true;
  });
}

bool ExcelWorkbook::SetNumberFormatLocal(const Text& format) {
  if (!range_) return false;
  return Guarded([&] { return range_->SetNumberFormatLocal(format); });
}

bool ExcelWorkbook::SetValue(const Text& value) {
  if (!range_) return false;
  return Guarded([&] { return range_->SetValue(value); });
}

bool ExcelWorkbook::SaveAs(const std::string& path) {
  // The owner is only checked here; the save itself goes through the current worksheet.
  if (!owner_ || !worksheet_) return false;
  return Guarded([&] { return worksheet_->SaveAs(path); });
}

bool ExcelWorkbook::Open(const std::string& path) {
  if (!workbooks_) return false;
  return Guarded([&] {
    auto workbook = workbooks_->Open(path);
    if (!workbook) return false;
    // A null sheets result is still stored. That leaves sheets_ empty, so SelectWorksheet and
    // AddWorksheet then give false.
    auto sheets = workbook->Sheets();
    owner_ = std::move(workbook);
    sheets_ = std::move(sheets);
    return true;
  });
}

}  // namespace vorlane
