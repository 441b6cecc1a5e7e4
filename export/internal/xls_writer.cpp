// SPDX-License-Identifier: MIT
#include "export/internal/xls_writer.h"

#include <algorithm>

#include "export/internal/biff_stream.h"
#include "export/internal/compound_file.h"
#include "export/internal/workbook_globals.h"
#include "export/internal/worksheet_records.h"

namespace vorlane {

namespace {

// The cells of every sheet that hold a value, in the order the cell tables write them.
template <typename Visit>
void ForEachValuedCell(const SheetList& sheets, Visit visit) {
  for (const auto& sheet : sheets) {
    const auto& rows = sheet->Rows();
    for (std::size_t r = 0; r < std::min<std::size_t>(rows.size(), kSheetRows); ++r) {
      const std::size_t columns = std::min<std::size_t>(rows[r].size(), kSheetColumns);
      for (std::size_t c = 0; c < columns; ++c) {
        if (rows[r][c].hasValue) visit(rows[r][c]);
      }
    }
  }
}

bool Writable(const SheetList& sheets) {
  return !sheets.empty() && std::all_of(sheets.begin(), sheets.end(),
                                        [](const auto& sheet) { return sheet != nullptr; });
}

}  // namespace

XlsWorkbookWriter::XlsWorkbookWriter(const SheetList& sheets) : marks_(sheets.size()) {
  for (const auto& sheet : sheets) {
    names_.push_back(sheet->Name());
    tables_.push_back(std::make_unique<CellTable>(*sheet));
  }
  // Both lists get their room at once, so that neither is ever copied into a larger one.
  std::size_t valued = 0;
  ForEachValuedCell(sheets, [&valued](const SheetCell&) { ++valued; });
  cellStrings_.reserve(valued);
  strings_.Reserve(valued);
  ForEachValuedCell(sheets, [this](const SheetCell& cell) {
    cellStrings_.push_back(strings_.Refer(cell.value));
  });

  BiffStream counting;
  PutStream(counting);
  marks_.StartWriting();
}

std::size_t XlsWorkbookWriter::PaddedSize() const {
  return std::max(marks_.StreamEnd(), kCompoundMiniStreamCutoff);
}

// The workbook stream: the globals, then each worksheet in the order of their BOUNDSHEETs.
void XlsWorkbookWriter::PutStream(BiffStream& stream) {
  PutGlobals(stream, names_, strings_, marks_);
  const std::uint32_t* nextString = cellStrings_.data();
  for (std::size_t i = 0; i < tables_.size(); ++i) {
    PutWorksheet(stream, i, *tables_[i], marks_, nextString);
  }
  marks_.AtStreamEnd(stream);
}

bool XlsWorkbookWriter::Write(ByteSink& sink) {
  BiffStream stream(sink);
  PutStream(stream);
  stream.PutZeros(PaddedSize() - std::min(PaddedSize(), stream.Position()));
  return stream.Finish() && Misplaced().empty();
}

Bytes BuildXlsWorkbookStream(const SheetList& sheets) {
  if (!Writable(sheets)) return {};
  XlsWorkbookWriter writer(sheets);
  MemorySink sink;
  if (!writer.Write(sink)) return {};
  return sink.Contents();
}

bool WriteXlsWorkbook(ByteSink& sink, const SheetList& sheets) {
  if (!Writable(sheets)) return false;
  XlsWorkbookWriter writer(sheets);
  CompoundFileWriter file(sink, "Workbook", writer.PaddedSize());
  return writer.Write(file) && file.Finish();
}

}  // namespace vorlane
