// SPDX-License-Identifier: MIT
#include "export/internal/workbook_globals.h"

#include <algorithm>
#include <string_view>

#include "export/internal/biff_record_types.h"

namespace vorlane {

namespace {

constexpr std::uint16_t kBofWorkbookGlobals = 0x0005;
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

std::uint8_t Low(unsigned value) { return static_cast<std::uint8_t>(value & 0xFF); }
std::uint8_t High(unsigned value) { return static_cast<std::uint8_t>(value >> 8); }

// The file-sharing interface block, then who wrote the file and in which code page.
void PutInterface(BiffStream& stream) {
  PutValueRecord(stream, biff::kInterfaceHdr, kCodePageUtf16);
  PutValueRecord(stream, biff::kMms, 0);
  PutRecord(stream, biff::kInterfaceEnd, {});
  stream.BeginRecord(biff::kWriteAccess);
  stream.PutU16(static_cast<std::uint16_t>(kWriterName.size()));
  stream.PutU8(0);  // 8-bit characters
  stream.PutBytes(reinterpret_cast<const std::uint8_t*>(kWriterName.data()), kWriterName.size());
  while (stream.RecordDataSize() < kWriteAccessSize) stream.PutU8(' ');
  stream.EndRecord();
  PutValueRecord(stream, biff::kCodePage, kCodePageUtf16);
  PutValueRecord(stream, biff::kDsf, 0);  // no second, older-format copy of the workbook
}

// The sheets' tab identifiers, 1 to n in sheet order.
void PutRrTabId(BiffStream& stream, std::size_t sheets) {
  stream.BeginRecord(biff::kRrTabId);
  for (std::size_t i = 1; i <= sheets; ++i) stream.PutU16(static_cast<std::uint16_t>(i));
  stream.EndRecord();
}

// No protection of the window, the structure, a password or the revisions.
void PutProtection(BiffStream& stream) {
  for (std::uint16_t type :
       {biff::kWinProtect, biff::kProtect, biff::kPassword, biff::kProt4Rev, biff::kProt4RevPass}) {
    PutValueRecord(stream, type, 0);
  }
}

void PutWindow1(BiffStream& stream) {
  stream.BeginRecord(biff::kWindow1);
  stream.PutU16(0);       // left
  stream.PutU16(0);       // top
  stream.PutU16(0x4000);  // width
  stream.PutU16(0x2000);  // height
  stream.PutU16(0x0038);  // scroll bars and sheet tabs shown
  stream.PutU16(0);       // active sheet
  stream.PutU16(0);       // first visible tab
  stream.PutU16(1);       // selected sheets
  stream.PutU16(600);     // tab bar width ratio
  stream.EndRecord();
}

void PutWorkbookSettings(BiffStream& stream) {
  PutValueRecord(stream, biff::kBackup, 0);         // no backup copy on save
  PutValueRecord(stream, biff::kHideObj, 0);        // objects shown
  PutValueRecord(stream, biff::kDate1904, 0);       // dates from 1900
  PutValueRecord(stream, biff::kCalcPrecision, 1);  // full precision
  PutValueRecord(stream, biff::kRefreshAll, 0);
  PutValueRecord(stream, biff::kBookBool, 0);  // external links saved, nothing else special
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
  stream.BeginRecord(biff::kXf);
  stream.PutU16(font);
  stream.PutU16(format);
  stream.PutU16(isStyle ? 0xFFF5 : 0x0001);  // locked; a style has no parent, a cell has style 0
  stream.PutU8(0x20);                        // aligned to the bottom
  stream.PutU8(0);                           // no rotation
  stream.PutU8(0);                           // no indent
  stream.PutU8(usedAttributes);
  stream.PutU32(0);       // no borders
  stream.PutU32(0);       // no border colours
  stream.PutU16(0x20C0);  // pattern colours: window text on window background
  stream.EndRecord();
}

// Four fonts (index 4 is never used, so the fourth is the last), the standard number formats,
// 15 style XFs, the two cell XFs the cells use, and the Normal style.
void PutFormatting(BiffStream& stream) {
  for (int i = 0; i < 4; ++i) PutFont(stream);
  for (const StandardFormat& format : kStandardFormats) PutFormat(stream, format);
  PutXf(stream, 0, 0, true, 0x00);  // the Normal style
  const std::uint16_t styleFonts[14] = {1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (std::uint16_t font : styleFonts) PutXf(stream, font, 0, true, 0xF4);
  PutXf(stream, 0, 0, false, 0x00);                   // biff::kGeneralCellXf
  PutXf(stream, 0, kBuiltInTextFormat, false, 0x04);  // biff::kTextCellXf: its own number format
  PutRecord(stream, biff::kStyle, {0x00, 0x80, 0x00, 0xFF});  // Normal uses XF 0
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

void PutGlobalsBeforeStrings(BiffStream& stream, const std::vector<std::string>& sheetNames,
                             const std::vector<std::uint32_t>& sheetOffsets) {
  PutBof(stream, kBofWorkbookGlobals);
  PutInterface(stream);
  PutRrTabId(stream, sheetNames.size());
  PutProtection(stream);
  PutWindow1(stream);
  PutWorkbookSettings(stream);
  PutFormatting(stream);
  PutValueRecord(stream, biff::kUsesElfs, 0);
  for (std::size_t i = 0; i < sheetNames.size(); ++i) {
    PutBoundSheet(stream, sheetOffsets[i], sheetNames[i]);
  }
  PutRecord(stream, biff::kCountry,
            {Low(kCountryChina), High(kCountryChina), Low(kCountryChina), High(kCountryChina)});
}

}  // namespace vorlane
