// SPDX-License-Identifier: MIT
#include "export/internal/worksheet_records.h"

#include "export/internal/biff_record_types.h"

namespace vorlane {

namespace {

constexpr std::uint16_t kBofWorksheet = 0x0010;

void PutIndex(BiffStream& stream, const SheetIndex& index) {
  stream.BeginRecord(biff::kIndex);
  stream.PutU32(0);
  stream.PutU32(index.area.firstRow);
  stream.PutU32(index.area.endRow);
  stream.PutU32(index.defColWidthPosition);
  for (std::uint32_t position : index.dbCells) stream.PutU32(position);
  stream.EndRecord();
}

// Automatic calculation in A1 style, no iteration (at most 100 steps of 0.001 if it is turned on),
// recalculated before a save.
void PutCalculationSettings(BiffStream& stream) {
  PutValueRecord(stream, biff::kCalcMode, 1);
  PutValueRecord(stream, biff::kCalcCount, 100);
  PutValueRecord(stream, biff::kCalcRefMode, 1);
  PutValueRecord(stream, biff::kCalcIter, 0);
  stream.BeginRecord(biff::kCalcDelta);
  stream.PutF64(0.001);
  stream.EndRecord();
  PutValueRecord(stream, biff::kCalcSaveRecalc, 1);
}

// Neither headings nor grid lines printed; no outline; the default row height; automatic page
// breaks shown, summary rows below and columns to the right, outline symbols shown.
void PutSheetSettings(BiffStream& stream) {
  PutValueRecord(stream, biff::kPrintRowCol, 0);
  PutValueRecord(stream, biff::kPrintGrid, 0);
  PutValueRecord(stream, biff::kGridSet, 1);
  stream.BeginRecord(biff::kGuts);
  stream.PutZeros(8);
  stream.EndRecord();
  stream.BeginRecord(biff::kDefaultRowHeight);
  stream.PutU16(0);
  stream.PutU16(biff::kDefaultRowTwips);
  stream.EndRecord();
  PutValueRecord(stream, biff::kWsBool, 0x04C1);
}

// No header or footer, not centred on the page, and a page setup that names no printer's
// settings (A4, 100 %, portrait), with header and footer margins of 0.3 inch.
void PutPageSetup(BiffStream& stream) {
  PutRecord(stream, biff::kHeader, {});
  PutRecord(stream, biff::kFooter, {});
  PutValueRecord(stream, biff::kHCenter, 0);
  PutValueRecord(stream, biff::kVCenter, 0);
  stream.BeginRecord(biff::kSetup);
  stream.PutU16(9);       // A4
  stream.PutU16(100);     // scale
  stream.PutU16(1);       // first page number
  stream.PutU16(1);       // fit to one page wide
  stream.PutU16(1);       // and one page tall, when fitting is turned on
  stream.PutU16(0x0006);  // portrait; no printer settings stored
  stream.PutU16(600);     // horizontal resolution
  stream.PutU16(600);     // vertical resolution
  stream.PutF64(0.3);     // header margin
  stream.PutF64(0.3);     // footer margin
  stream.PutU16(1);       // copies
  stream.EndRecord();
}

void PutWindow2(BiffStream& stream, bool firstSheet) {
  stream.BeginRecord(biff::kWindow2);
  // Grid lines, headers, zeros, outline symbols; the first sheet is also selected and shown.
  stream.PutU16(firstSheet ? 0x06B6 : 0x00B6);
  stream.PutU16(0);     // top row
  stream.PutU16(0);     // left column
  stream.PutU32(0x40);  // automatic grid-line colour
  stream.PutU16(0);     // page-break preview zoom: default
  stream.PutU16(0);     // normal zoom: default
  stream.PutU32(0);
  stream.EndRecord();
}

// The active cell and the selection: A1 in the sheet's only pane.
void PutSelection(BiffStream& stream) {
  stream.BeginRecord(biff::kSelection);
  stream.PutU8(3);   // the top-left pane, the only one of an unsplit window
  stream.PutU16(0);  // active row
  stream.PutU16(0);  // active column
  stream.PutU16(0);  // the active cell is in the selection's first range
  stream.PutU16(1);  // one range:
  stream.PutU16(0);  // rows 0 to 0
  stream.PutU16(0);
  stream.PutU8(0);  // columns 0 to 0
  stream.PutU8(0);
  stream.EndRecord();
}

}  // namespace

void PutSheetStart(BiffStream& stream, const SheetIndex& index) {
  PutBof(stream, kBofWorksheet);
  PutIndex(stream, index);
  PutCalculationSettings(stream);
  PutSheetSettings(stream);
  PutPageSetup(stream);
}

void PutColumnsAndDimensions(BiffStream& stream, const UsedArea& area) {
  PutValueRecord(stream, biff::kDefColWidth, 8);  // characters
  stream.BeginRecord(biff::kDimensions);
  stream.PutU32(area.firstRow);
  stream.PutU32(area.endRow);
  stream.PutU16(area.firstColumn);
  stream.PutU16(area.endColumn);
  stream.PutU16(0);
  stream.EndRecord();
}

void PutSheetEnd(BiffStream& stream, bool firstSheet) {
  PutWindow2(stream, firstSheet);
  PutSelection(stream);
  PutRecord(stream, biff::kEof, {});
}

}  // namespace vorlane
