// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "export/internal/biff_stream.h"

namespace vorlane {

// The stream positions that records name before the records they name are written: each sheet's
// BOF (in BOUNDSHEET), its DEFCOLWIDTH and its DBCELLs (in INDEX), and the stream's end (in the
// compound file's directory). The workbook is written twice by the same code: the counting pass
// takes every mark where its record comes; the writing pass puts the marks into the records that
// name them and checks that each marked record comes where it was counted, naming the first that
// does not.
class StreamMarks {
 public:
  explicit StreamMarks(std::size_t sheets) : sheets_(sheets) {}

  // Ends the counting pass: from now on the marks are checked, not taken.
  void StartWriting() { writing_ = true; }

  void AtSheetBof(const BiffStream& stream, std::size_t sheet);
  void AtDefColWidth(const BiffStream& stream, std::size_t sheet);
  void AtDbCell(const BiffStream& stream, std::size_t sheet, std::size_t block);
  void AtStreamEnd(const BiffStream& stream);

  std::uint32_t SheetBof(std::size_t sheet) const { return sheets_[sheet].bof; }
  std::uint32_t DefColWidth(std::size_t sheet) const { return sheets_[sheet].defColWidth; }
  // 0 while counting, when the DBCELL is still to come.
  std::uint32_t DbCell(std::size_t sheet, std::size_t block) const;
  std::size_t StreamEnd() const { return streamEnd_; }

  // Empty while every record came where it was counted; else the first that did not, and where.
  const std::string& Misplaced() const { return misplaced_; }

 private:
  struct Sheet {
    std::uint32_t bof = 0;
    std::uint32_t defColWidth = 0;
    std::vector<std::uint32_t> dbCells;
  };

  // Takes the mark, or checks it; `record` names the record, made only when it is misplaced.
  template <typename Name>
  void Mark(std::uint32_t& mark, std::size_t position, Name record) {
    if (!writing_) {
      mark = static_cast<std::uint32_t>(position);
    } else if (position != mark && misplaced_.empty()) {
      misplaced_ = record() + " came at " + std::to_string(position) + ", counted at " +
                   std::to_string(mark);
    }
  }

  std::vector<Sheet> sheets_;
  std::size_t streamEnd_ = 0;
  bool writing_ = false;
  std::string misplaced_;
};

}  // namespace vorlane
