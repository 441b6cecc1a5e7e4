// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

// The BIFF8 record types: those the workbook writer puts in, and the few more the worksheet
// grammar allows where the writer puts none, which a reader must know to check their places.
namespace vorlane::biff {

// A record's header: its type and the length of its data, two bytes each.
inline constexpr std::size_t kRecordHeaderSize = 4;
// The most data one record holds; longer data goes on in CONTINUE records.
inline constexpr std::size_t kMaxRecordData = 8224;

// The substreams a BOF record opens.
inline constexpr std::uint16_t kBofWorkbookGlobals = 0x0005;
inline constexpr std::uint16_t kBofWorksheet = 0x0010;

inline constexpr std::uint16_t kBof = 0x0809;
inline constexpr std::uint16_t kEof = 0x000A;
inline constexpr std::uint16_t kContinue = 0x003C;

// The globals substream.
inline constexpr std::uint16_t kInterfaceHdr = 0x00E1;
inline constexpr std::uint16_t kMms = 0x00C1;
inline constexpr std::uint16_t kInterfaceEnd = 0x00E2;
inline constexpr std::uint16_t kWriteAccess = 0x005C;
inline constexpr std::uint16_t kCodePage = 0x0042;
inline constexpr std::uint16_t kDsf = 0x0161;
inline constexpr std::uint16_t kRrTabId = 0x013D;
inline constexpr std::uint16_t kWinProtect = 0x0019;
inline constexpr std::uint16_t kProtect = 0x0012;
inline constexpr std::uint16_t kPassword = 0x0013;
inline constexpr std::uint16_t kProt4Rev = 0x01AF;
inline constexpr std::uint16_t kProt4RevPass = 0x01BC;
inline constexpr std::uint16_t kWindow1 = 0x003D;
inline constexpr std::uint16_t kBackup = 0x0040;
inline constexpr std::uint16_t kHideObj = 0x008D;
inline constexpr std::uint16_t kDate1904 = 0x0022;
inline constexpr std::uint16_t kCalcPrecision = 0x000E;
inline constexpr std::uint16_t kRefreshAll = 0x01B7;
inline constexpr std::uint16_t kBookBool = 0x00DA;
inline constexpr std::uint16_t kFont = 0x0031;
inline constexpr std::uint16_t kFormat = 0x041E;
inline constexpr std::uint16_t kXf = 0x00E0;
inline constexpr std::uint16_t kStyle = 0x0293;
inline constexpr std::uint16_t kUsesElfs = 0x0160;
inline constexpr std::uint16_t kBoundSheet = 0x0085;
inline constexpr std::uint16_t kCountry = 0x008C;
inline constexpr std::uint16_t kSst = 0x00FC;
inline constexpr std::uint16_t kExtSst = 0x00FF;

// A worksheet substream.
inline constexpr std::uint16_t kIndex = 0x020B;
inline constexpr std::uint16_t kCalcMode = 0x000D;
inline constexpr std::uint16_t kCalcCount = 0x000C;
inline constexpr std::uint16_t kCalcRefMode = 0x000F;
inline constexpr std::uint16_t kCalcIter = 0x0011;
inline constexpr std::uint16_t kCalcDelta = 0x0010;
inline constexpr std::uint16_t kCalcSaveRecalc = 0x005F;
inline constexpr std::uint16_t kPrintRowCol = 0x002A;
inline constexpr std::uint16_t kPrintGrid = 0x002B;
inline constexpr std::uint16_t kGridSet = 0x0082;
inline constexpr std::uint16_t kGuts = 0x0080;
inline constexpr std::uint16_t kDefaultRowHeight = 0x0225;
inline constexpr std::uint16_t kWsBool = 0x0081;
inline constexpr std::uint16_t kHeader = 0x0014;
inline constexpr std::uint16_t kFooter = 0x0015;
inline constexpr std::uint16_t kHCenter = 0x0083;
inline constexpr std::uint16_t kVCenter = 0x0084;
inline constexpr std::uint16_t kLeftMargin = 0x0026;    // not written
inline constexpr std::uint16_t kRightMargin = 0x0027;   // not written
inline constexpr std::uint16_t kTopMargin = 0x0028;     // not written
inline constexpr std::uint16_t kBottomMargin = 0x0029;  // not written
inline constexpr std::uint16_t kSetup = 0x00A1;
inline constexpr std::uint16_t kDefColWidth = 0x0055;
inline constexpr std::uint16_t kColInfo = 0x007D;  // not written
inline constexpr std::uint16_t kDimensions = 0x0200;
inline constexpr std::uint16_t kRow = 0x0208;
inline constexpr std::uint16_t kLabelSst = 0x00FD;
inline constexpr std::uint16_t kBlank = 0x0201;
inline constexpr std::uint16_t kDbCell = 0x00D7;
inline constexpr std::uint16_t kWindow2 = 0x023E;
inline constexpr std::uint16_t kPlv = 0x088B;   // not written
inline constexpr std::uint16_t kScl = 0x00A0;   // not written
inline constexpr std::uint16_t kPane = 0x0041;  // not written
inline constexpr std::uint16_t kSelection = 0x001D;

// The two cell formats (XF records) of the globals that cells use: the default one, and the one
// whose number format is the built-in text format 49, "@".
inline constexpr std::uint16_t kGeneralCellXf = 15;
inline constexpr std::uint16_t kTextCellXf = 16;

// The sheet's default row height, which every ROW record repeats: 14.25 points, what the
// default font (12-point SimSun) needs.
inline constexpr std::uint16_t kDefaultRowTwips = 285;

}  // namespace vorlane::biff
