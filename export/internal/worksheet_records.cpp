// SPDX-License-Identifier: MIT
#include "export/internal/worksheet_records.h"

#include "export/internal/biff_record_types.h"

namespace vorlane {

namespace {

using U8 = std::uint8_t;
using U16 = std::uint16_t;
using U32 = std::uint32_t;

void PutIndex(BiffStream& stream, std::size_t sheet, const CellTable& table,
              const StreamMarks& marks) {
  stream.BeginRecord(biff::kIndex);
  stream.PutU32(0);
  stream.PutU32(table.Area().firstRow);
  stream.PutU32(table.Area().endRow);
  stream.PutU32(marks.DefColWidth(sheet));
  for (std::size_t block = 0; block < table.BlockCount(); ++block) {
    stream.PutU32(marks.DbCell(sheet, block));
  }
  stream.EndRecord();
}

// No header or footer, not centred on the page, and a page setup that names no printer's
// settings (A4, 100 %, portrait), with header and footer margins of 0.3 inch.
void PutPageSetup(BiffStream& stream) {
  PutFixedRecord(stream, biff::kHeader);
  PutFixedRecord(stream, biff::kFooter);
  PutFixedRecord(stream, biff::kHCenter, U16{0});
  PutFixedRecord(stream, biff::kVCenter, U16{0});
  PutFixedRecord(stream, biff::kSetup, U16{9},  // A4
                 U16{100},                      // scale
                 U16{1},                        // first page number
                 U16{1},                        // fit to one page wide
                 U16{1},                        // and one page tall, when fitting is turned on
                 U16{0x0006},                   // portrait; no printer settings stored
                 U16{600},                      // horizontal resolution
                 U16{600},                      // vertical resolution
                 0.3,                           // header margin
                 0.3,                           // footer margin
                 U16{1});                       // copies
}

void PutDimensions(BiffStream& stream, const UsedArea& area) {
  PutFixedRecord(stream, biff::kDimensions, area.firstRow, area.endRow, area.firstColumn,
                 area.endColumn, U16{0});
}

void PutWindow2(BiffStream& stream, bool firstSheet) {
  PutFixedRecord(stream, biff::kWindow2,
                 // Grid lines, headers, zeros, outline symbols; the first sheet is also selected
                 // and shown.
                 U16{static_cast<std::uint16_t>(firstSheet ? 0x06B6 : 0x00B6)}, U16{0},  // top row
                 U16{0},     // left column
                 U32{0x40},  // automatic grid-line colour
                 U16{0},     // page-break preview zoom: default
                 U16{0},     // normal zoom: default
                 U32{0});
}

// The active cell and the selection: A1 in the sheet's only pane.
void PutSelection(BiffStream& stream) {
  PutFixedRecord(stream, biff::kSelection, U8{3},  // the top-left pane, an unsplit window's only
                 U16{0}, U16{0},                   // active row and column
                 U16{0},          // the active cell is in the selection's first range
                 U16{1},          // one range:
                 U16{0}, U16{0},  // rows 0 to 0
                 U8{0}, U8{0});   // columns 0 to 0
}

}  // namespace

void PutWorksheet(BiffStream& stream, std::size_t sheet, const CellTable& table, StreamMarks& marks,
                  const std::uint32_t*& nextString) {
  marks.AtSheetBof(stream, sheet);
  PutBof(stream, biff::kBofWorksheet);
  PutIndex(stream, sheet, table, marks);
  // GLOBALS: automatic calculation in A1 style, no iteration (at most 100 steps of 0.001 if it
  // is turned on), recalculated before a save.
  PutFixedRecord(stream, biff::kCalcMode, U16{1});
  PutFixedRecord(stream, biff::kCalcCount, U16{100});
  PutFixedRecord(stream, biff::kCalcRefMode, U16{1});
  PutFixedRecord(stream, biff::kCalcIter, U16{0});
  PutFixedRecord(stream, biff::kCalcDelta, 0.001);
  PutFixedRecord(stream, biff::kCalcSaveRecalc, U16{1});
  // Neither headings nor grid lines printed; no outline; the default row height; automatic page
  // breaks shown, summary rows below and columns to the right, outline symbols shown.
  PutFixedRecord(stream, biff::kPrintRowCol, U16{0});
  PutFixedRecord(stream, biff::kPrintGrid, U16{0});
  PutFixedRecord(stream, biff::kGridSet, U16{1});
  PutFixedRecord(stream, biff::kGuts, U16{0}, U16{0}, U16{0}, U16{0});
  PutFixedRecord(stream, biff::kDefaultRowHeight, U16{0}, biff::kDefaultRowTwips);
  PutFixedRecord(stream, biff::kWsBool, U16{0x04C1});
  PutPageSetup(stream);
  // COLUMNS, then DIMENSIONS.
  marks.AtDefColWidth(stream, sheet);
  PutFixedRecord(stream, biff::kDefColWidth, U16{8});  // characters
  PutDimensions(stream, table.Area());
  table.Write(stream, sheet, marks, nextString);  // CELLTABLE
  // WINDOW
  PutWindow2(stream, sheet == 0);
  PutSelection(stream);
  PutEof(stream);
}

}  // namespace vorlane
