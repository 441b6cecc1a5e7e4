// SPDX-License-Identifier: MIT
#include "export/internal/stream_marks.h"

namespace vorlane {

namespace {

// Sheets are numbered from 1 in messages: sheet index 0 reads "of sheet 1".
std::string OnSheet(std::size_t sheet) { return " of sheet " + std::to_string(sheet + 1); }

}  // namespace

void StreamMarks::AtSheetBof(const BiffStream& stream, std::size_t sheet) {
  Mark(sheets_[sheet].bof, stream.Position(), [sheet] { return "BOF" + OnSheet(sheet); });
}

void StreamMarks::AtDefColWidth(const BiffStream& stream, std::size_t sheet) {
  Mark(sheets_[sheet].defColWidth, stream.Position(),
       [sheet] { return "DEFCOLWIDTH" + OnSheet(sheet); });
}

void StreamMarks::AtDbCell(const BiffStream& stream, std::size_t sheet, std::size_t block) {
  const auto record = [sheet, block] {
    return "DBCELL of block " + std::to_string(block + 1) + OnSheet(sheet);
  };
  std::vector<std::uint32_t>& dbCells = sheets_[sheet].dbCells;
  // In the counting pass, a new block grows the list and fills any gap with 0. In the writing
  // pass, a block the count lacked is only reported, and only the first mismatch is kept.
  if (block >= dbCells.size()) {
    if (writing_) {
      if (misplaced_.empty()) misplaced_ = record() + " came, which the counting pass did not have";
      return;
    }
    dbCells.resize(block + 1, 0);
  }
  Mark(dbCells[block], stream.Position(), record);
}

void StreamMarks::AtStreamEnd(const BiffStream& stream) {
  if (!writing_) {
    streamEnd_ = stream.Position();
  } else if (misplaced_.empty() && stream.Position() != streamEnd_) {
    misplaced_ = "the stream ended at " + std::to_string(stream.Position()) + ", counted at " +
                 std::to_string(streamEnd_);
  }
}

std::uint32_t StreamMarks::DbCell(std::size_t sheet, std::size_t block) const {
  const std::vector<std::uint32_t>& dbCells = sheets_[sheet].dbCells;
  // A block that was never marked reads as 0.
  return block < dbCells.size() ? dbCells[block] : 0;
}

}  // namespace vorlane
