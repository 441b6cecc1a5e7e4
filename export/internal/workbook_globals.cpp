// SPDX-License-Identifier: MIT
#include "export/internal/workbook_globals.h"

#include <algorithm>
#include <string_view>

#include "export/internal/biff_record_types.h"

namespace vorlane {

namespace {

constexpr std::uint16_t kCodePageUtf16 = 1200;
constexpr std::uint16_t kCountryChina = 86;
constexpr std::uint16_t kBuiltInTextFormat = 49;  // "@"

// The currency and accounting formats Excel writes into every workbook, in their Chinese form.
struct StandardFormat {
  std::uint16_t index;
  std::u16string_view code;
};
constexpr StandardFormat kStandardFormats[] = {
    {5, u"\"\u00A5\"#,##0;\"\u00A5\"\\-#,##0"},
    {6, u"\"\u00A5\"#,##0;[Red]\"\u00A5\"\\-#,##0"},
    {7, u"\"\u00A5\"#,##0.00;\"\u00A5\"\\-#,##0.00"},
    {8, u"\"\u00A5\"#,##0.00;[Red]\"\u00A5\"\\-#,##0.00"},
    {42, u"_ \"\u00A5\"* #,##0_ ;_ \"\u00A5\"* \\-#,##0_ ;_ \"\u00A5\"* \"-\"_ ;_ @_ "},
    {41, u"_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ "},
    {44, u"_ \"\u00A5\"* #,##0.00_ ;_ \"\u00A5\"* \\-#,##0.00_ ;_ \"\u00A5\"* \"-\"??_ ;_ @_ "},
    {43, u"_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"??_ ;_ @_ "},
};

constexpr std::u16string_view kFontName = u"\u5B8B\u4F53";  // SimSun, Chinese Excel's default
constexpr std::uint16_t kFontHeightTwips = 240;
constexpr std::uint8_t kCharsetGb2312 = 134;

// WRITEACCESS names who saved the file, padded with spaces to its fixed 112 bytes.
constexpr std::string_view kWriterName = "Vorlane";
constexpr std::size_t kWriteAccessSize = 112;

using U8 = std::uint8_t;
using U16 = std::uint16_t;
using U32 = std::uint32_t;

// WRITEACCESS: who saved the file, in 8-bit characters.
void PutWriteAccess(BiffStream& stream) {
  stream.BeginRecord(biff::kWriteAccess);
  stream.PutU16(static_cast<std::uint16_t>(kWriterName.size()));
  stream.PutU8(0);  // 8-bit characters
  stream.PutBytes(reinterpret_cast<const std::uint8_t*>(kWriterName.data()), kWriterName.size());
  while (stream.RecordDataSize() < kWriteAccessSize) stream.PutU8(' ');
  stream.EndRecord();
}

// The sheets' tab identifiers, 1 to n in sheet order.
void PutRrTabId(BiffStream& stream, std::size_t sheets) {
  stream.BeginRecord(biff::kRrTabId);
  for (std::size_t i = 1; i <= sheets; ++i) stream.PutU16(static_cast<std::uint16_t>(i));
  stream.EndRecord();
}

void PutWindow1(BiffStream& stream) {
  PutFixedRecord(stream, biff::kWindow1, U16{0}, U16{0},  // left, top
                 U16{0x4000}, U16{0x2000},                // width, height
                 U16{0x0038},                             // scroll bars and sheet tabs shown
                 U16{0},                                  // active sheet
                 U16{0},                                  // first visible tab
                 U16{1},                                  // selected sheets
                 U16{600});                               // tab bar width ratio
}

void PutFont(BiffStream& stream) {
  stream.BeginRecord(biff::kFont);
  stream.PutU16(kFontHeightTwips);
  stream.PutU16(0);       // no italic, strike-out
  stream.PutU16(0x7FFF);  // automatic colour
  stream.PutU16(400);     // normal weight
  stream.PutU16(0);       // no super- or subscript
  stream.PutU8(0);        // no underline
  stream.PutU8(0);        // family
  stream.PutU8(kCharsetGb2312);
  stream.PutU8(0);
  stream.PutU8(static_cast<std::uint8_t>(kFontName.size()));
  stream.PutU8(1);  // 16-bit characters
  stream.PutUnits(kFontName, false);
  stream.EndRecord();
}

void PutFormat(BiffStream& stream, const StandardFormat& format) {
  stream.BeginRecord(biff::kFormat);
  stream.PutU16(format.index);
  stream.PutU16(static_cast<std::uint16_t>(format.code.size()));
  stream.PutU8(0);  // every character is below 0x100
  stream.PutUnits(format.code, true);
  stream.EndRecord();
}

// `usedAttributes` is the XF's attribute-group byte: for a cell XF a set bit means "this group is
// the XF's own", for a style XF it means "this group is not part of the style".
void PutXf(BiffStream& stream, std::uint16_t font, std::uint16_t format, bool isStyle,
           std::uint8_t usedAttributes) {
  PutFixedRecord(stream, biff::kXf, font, format,
                 // Locked; a style has no parent, a cell has style 0.
                 U16{static_cast<std::uint16_t>(isStyle ? 0xFFF5 : 0x0001)},
                 U8{0x20},                // aligned to the bottom
                 U8{0},                   // no rotation
                 U8{0},                   // no indent
                 usedAttributes, U32{0},  // no borders
                 U32{0},                  // no border colours
                 U16{0x20C0});            // pattern colours: window text on window background
}

// The styles' fonts: 14 style XFs follow the Normal style's.
constexpr std::uint16_t kStyleFonts[14] = {1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// FORMATTING: four fonts (index 4 is never used, so the fourth is the last), the standard number
// formats, 15 style XFs, the two cell XFs the cells use, and the Normal style.
void PutFormatting(BiffStream& stream) {
  for (int i = 0; i < 4; ++i) PutFont(stream);
  for (const StandardFormat& format : kStandardFormats) PutFormat(stream, format);
  PutXf(stream, 0, 0, true, 0x00);  // the Normal style
  for (std::uint16_t font : kStyleFonts) PutXf(stream, font, 0, true, 0xF4);
  PutXf(stream, 0, 0, false, 0x00);                   // biff::kGeneralCellXf
  PutXf(stream, 0, kBuiltInTextFormat, false, 0x04);  // biff::kTextCellXf: its own number format
  PutFixedRecord(stream, biff::kStyle, U16{0x8000}, U8{0x00}, U8{0xFF});  // Normal uses XF 0
}

void PutBoundSheet(BiffStream& stream, std::uint32_t offset, const std::string& name) {
  const std::string_view shown(name.data(), std::min<std::size_t>(name.size(), 31));
  stream.BeginRecord(biff::kBoundSheet);
  stream.PutU32(offset);
  stream.PutU8(0);  // visible
  stream.PutU8(0);  // worksheet
  stream.PutU8(static_cast<std::uint8_t>(shown.size()));
  stream.PutU8(0);  // 8-bit characters
  stream.PutBytes(reinterpret_cast<const std::uint8_t*>(shown.data()), shown.size());
  stream.EndRecord();
}

}  // namespace

void PutGlobals(BiffStream& stream, const std::vector<std::string>& sheetNames,
                const SharedStringTable& strings, const StreamMarks& marks) {
  PutBof(stream, biff::kBofWorkbookGlobals);
  // The file-sharing interface block, then who wrote the file and in which code page.
  PutFixedRecord(stream, biff::kInterfaceHdr, kCodePageUtf16);
  PutFixedRecord(stream, biff::kMms, U16{0});
  PutFixedRecord(stream, biff::kInterfaceEnd);
  PutWriteAccess(stream);
  PutFixedRecord(stream, biff::kCodePage, kCodePageUtf16);
  PutFixedRecord(stream, biff::kDsf, U16{0});  // no second, older-format copy of the workbook
  PutRrTabId(stream, sheetNames.size());
  // No protection of the window, the structure, a password or the revisions.
  PutFixedRecord(stream, biff::kWinProtect, U16{0});
  PutFixedRecord(stream, biff::kProtect, U16{0});
  PutFixedRecord(stream, biff::kPassword, U16{0});
  PutFixedRecord(stream, biff::kProt4Rev, U16{0});
  PutFixedRecord(stream, biff::kProt4RevPass, U16{0});
  PutWindow1(stream);
  PutFixedRecord(stream, biff::kBackup, U16{0});         // no backup copy on save
  PutFixedRecord(stream, biff::kHideObj, U16{0});        // objects shown
  PutFixedRecord(stream, biff::kDate1904, U16{0});       // dates from 1900
  PutFixedRecord(stream, biff::kCalcPrecision, U16{1});  // full precision
  PutFixedRecord(stream, biff::kRefreshAll, U16{0});
  PutFixedRecord(stream, biff::kBookBool, U16{0});  // external links saved, nothing else special
  PutFormatting(stream);
  PutFixedRecord(stream, biff::kUsesElfs, U16{0});
  for (std::size_t i = 0; i < sheetNames.size(); ++i) {
    PutBoundSheet(stream, marks.SheetBof(i), sheetNames[i]);
  }
  PutFixedRecord(stream, biff::kCountry, kCountryChina,
                 kCountryChina);  // the UI's and the system's
  strings.Write(stream);          // SST, its CONTINUE records and EXTSST
  PutEof(stream);
}

}  // namespace vorlane
