// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export/internal/byte_sink.h"
#include "export/internal/cell_table.h"
#include "export/internal/shared_string_table.h"
#include "export/internal/stream_marks.h"
#include "export/spreadsheet_model.h"

namespace vorlane {

// The Workbook stream of an Excel 97-2003 (BIFF8) workbook holding `sheets` (at least one, none
// of them null), in the order and with the records the format's grammar gives: every cell with
// a value is a shared string (LABELSST), a cell with the number format "@" uses a cell format of
// the built-in text format 49, texts go from GBK to UTF-16 and are cut at 32,767 characters.
// Padded to at least 4096 bytes.
//
// The stream is written twice by the same code: a counting pass, made when the writer is made,
// takes the position of every record that another names (StreamMarks); the writing pass puts
// those positions into the records that name them, so that the stream goes out front to back in
// one go and is never held whole.
class XlsWorkbookWriter {
 public:
  explicit XlsWorkbookWriter(const SheetList& sheets);

  // The stream's size with its padding.
  std::size_t PaddedSize() const;

  // The writing pass. False when the sink failed or a record did not come where the counting
  // pass had it, which Misplaced() then names.
  bool Write(ByteSink& sink);
  const std::string& Misplaced() const { return marks_.Misplaced(); }

 private:
  void PutStream(BiffStream& stream);

  std::vector<std::string> names_;
  std::vector<std::unique_ptr<CellTable>> tables_;
  SharedStringTable strings_;
  std::vector<std::uint32_t> cellStrings_;  // each valued cell's string, in the order written
  StreamMarks marks_;
};

// The padded stream alone; empty when there is no sheet or one is null.
Bytes BuildXlsWorkbookStream(const SheetList& sheets);

// The whole .xls file: that stream as "Workbook" in a compound file, written to the sink as it
// is made. False when there is no sheet (or a null one), the sink fails or a record did not come
// where it was counted.
bool WriteXlsWorkbook(ByteSink& sink, const SheetList& sheets);

}  // namespace vorlane
