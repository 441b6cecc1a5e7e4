// SPDX-License-Identifier: MIT
#include "export/internal/xls_writer.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "common/utf16.h"
#include "encoding/code_page.h"
#include "export/internal/biff_stream.h"
#include "export/internal/compound_file.h"

namespace vorlane {

namespace {

constexpr std::uint16_t kRecordBof = 0x0809;
constexpr std::uint16_t kRecordEof = 0x000A;
constexpr std::uint16_t kRecordCodePage = 0x0042;
constexpr std::uint16_t kRecordWindow1 = 0x003D;
constexpr std::uint16_t kRecordFont = 0x0031;
constexpr std::uint16_t kRecordFormat = 0x041E;
constexpr std::uint16_t kRecordXf = 0x00E0;
constexpr std::uint16_t kRecordStyle = 0x0293;
constexpr std::uint16_t kRecordBoundSheet = 0x0085;
constexpr std::uint16_t kRecordDimensions = 0x0200;
constexpr std::uint16_t kRecordWindow2 = 0x023E;
constexpr std::uint16_t kRecordLabelSst = 0x00FD;
constexpr std::uint16_t kRecordBlank = 0x0201;

constexpr std::uint16_t kBofWorkbookGlobals = 0x0005;
constexpr std::uint16_t kBofWorksheet = 0x0010;
constexpr std::uint16_t kCodePageUtf16 = 1200;
constexpr std::uint16_t kGeneralCellXf = 15;
constexpr std::uint16_t kTextCellXf = 16;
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

// The most characters (UTF-16 units) one cell can hold.
constexpr std::size_t kMaxCellCharacters = 32767;

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A cell's GBK text as the UTF-16 units the workbook stores, cut after kMaxCellCharacters units
// (never between the two halves of a surrogate pair).
std::u16string CellTextUnits(std::string_view gbkText) {
  std::u16string units;
  if (IsAscii(gbkText)) {
    // ASCII is the same in GBK and UTF-16: most cells (telephone numbers) need no converter.
    units.assign(gbkText.begin(), gbkText.end());
  } else {
    units = GbkToUtf16(gbkText);
  }
  if (units.size() > kMaxCellCharacters) {
    std::size_t cut = kMaxCellCharacters;
    if (IsHighSurrogate(units[cut - 1])) --cut;
    units.resize(cut);
  }
  return units;
}

// The bounds of the used cells of a sheet, as DIMENSIONS gives them (last row and column + 1).
struct UsedArea {
  std::uint32_t firstRow = 0;
  std::uint32_t endRow = 0;
  std::uint16_t firstColumn = 0;
  std::uint16_t endColumn = 0;
};

// Visits the used cells that fit on a sheet, row by row, as (row, column, cell).
template <typename Visit>
void ForEachUsedCell(const WorksheetCells& sheet, Visit visit) {
  const auto& rows = sheet.Rows();
  const std::size_t rowCount = std::min<std::size_t>(rows.size(), kSheetRows);
  for (std::size_t r = 0; r < rowCount; ++r) {
    const std::size_t columnCount = std::min<std::size_t>(rows[r].size(), kSheetColumns);
    for (std::size_t c = 0; c < columnCount; ++c) {
      const SheetCell& cell = rows[r][c];
      if (cell.IsUsed()) {
        visit(static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(c), cell);
      }
    }
  }
}

UsedArea UsedAreaOf(const WorksheetCells& sheet) {
  UsedArea area;
  bool any = false;
  ForEachUsedCell(sheet, [&](std::uint16_t row, std::uint16_t column, const SheetCell&) {
    if (!any) {
      area = {row, row + 1u, column, static_cast<std::uint16_t>(column + 1)};
      any = true;
      return;
    }
    area.endRow = row + 1u;
    area.firstColumn = std::min(area.firstColumn, column);
    area.endColumn = std::max(area.endColumn, static_cast<std::uint16_t>(column + 1));
  });
  return area;
}

void PutBof(BiffStream& stream, std::uint16_t substream) {
  stream.BeginRecord(kRecordBof);
  stream.PutU16(0x0600);  // BIFF8
  stream.PutU16(substream);
  stream.PutU16(0x0DBB);  // build
  stream.PutU16(0x07CC);  // year
  stream.PutU32(0);       // file history
  stream.PutU32(6);       // lowest BIFF version that can read it
  stream.EndRecord();
}

void PutWindow1(BiffStream& stream) {
  stream.BeginRecord(kRecordWindow1);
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

void PutFont(BiffStream& stream) {
  stream.BeginRecord(kRecordFont);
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
  stream.BeginRecord(kRecordFormat);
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
  stream.BeginRecord(kRecordXf);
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

void PutCellFormats(BiffStream& stream) {
  PutXf(stream, 0, 0, true, 0x00);  // the Normal style
  const std::uint16_t styleFonts[14] = {1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (std::uint16_t font : styleFonts) PutXf(stream, font, 0, true, 0xF4);
  PutXf(stream, 0, 0, false, 0x00);                           // kGeneralCellXf
  PutXf(stream, 0, kBuiltInTextFormat, false, 0x04);          // kTextCellXf: its own number format
  PutRecord(stream, kRecordStyle, {0x00, 0x80, 0x00, 0xFF});  // Normal uses XF 0
}

// Returns where the sheet's stream offset goes, to be filled in once the sheet is written.
std::size_t PutBoundSheet(BiffStream& stream, const std::string& name) {
  const std::string_view shown(name.data(), std::min<std::size_t>(name.size(), 31));
  stream.BeginRecord(kRecordBoundSheet);
  const std::size_t offsetAt = stream.Position();
  stream.PutU32(0);
  stream.PutU8(0);  // visible
  stream.PutU8(0);  // worksheet
  stream.PutU8(static_cast<std::uint8_t>(shown.size()));
  stream.PutU8(0);  // 8-bit characters
  stream.PutBytes(reinterpret_cast<const std::uint8_t*>(shown.data()), shown.size());
  stream.EndRecord();
  return offsetAt;
}

void PutWindow2(BiffStream& stream, bool firstSheet) {
  stream.BeginRecord(kRecordWindow2);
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

void PutDimensions(BiffStream& stream, const UsedArea& area) {
  stream.BeginRecord(kRecordDimensions);
  stream.PutU32(area.firstRow);
  stream.PutU32(area.endRow);
  stream.PutU16(area.firstColumn);
  stream.PutU16(area.endColumn);
  stream.PutU16(0);
  stream.EndRecord();
}

// One string cell. Written in one piece: a large list is mostly these records.
void PutLabelSst(BiffStream& stream, std::uint16_t row, std::uint16_t column, std::uint16_t xf,
                 std::uint32_t stringIndex) {
  const auto lo = [](unsigned value) { return static_cast<std::uint8_t>(value & 0xFF); };
  const std::uint8_t record[14] = {lo(kRecordLabelSst),
                                   lo(kRecordLabelSst >> 8),
                                   10,
                                   0,
                                   lo(row),
                                   lo(row >> 8),
                                   lo(column),
                                   lo(column >> 8),
                                   lo(xf),
                                   lo(xf >> 8),
                                   lo(stringIndex),
                                   lo(stringIndex >> 8),
                                   lo(stringIndex >> 16),
                                   lo(stringIndex >> 24)};
  stream.PutBytes(record, sizeof record);
}

// Builds the stream: each distinct GBK text goes into the string table once and is converted
// once, however many cells hold it.
class WorkbookStreamBuilder {
 public:
  explicit WorkbookStreamBuilder(const SheetList& sheets) : sheets_(sheets) {}

  Bytes Build() {
    CollectStrings();
    stream_.Reserve(stream_.Position() + cellStrings_.size() * 14 + (1 << 16));
    PutBof(stream_, kBofWorkbookGlobals);
    PutRecord(stream_, kRecordCodePage,
              {static_cast<std::uint8_t>(kCodePageUtf16 & 0xFF),
               static_cast<std::uint8_t>(kCodePageUtf16 >> 8)});
    PutWindow1(stream_);
    for (int i = 0; i < 4; ++i) PutFont(stream_);
    for (const StandardFormat& format : kStandardFormats) PutFormat(stream_, format);
    PutCellFormats(stream_);
    std::vector<std::size_t> sheetOffsets;
    for (const auto& sheet : sheets_) sheetOffsets.push_back(PutBoundSheet(stream_, sheet->Name()));
    strings_.Write(stream_);
    PutRecord(stream_, kRecordEof, {});

    std::size_t nextString = 0;
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
      stream_.PatchU32(sheetOffsets[i], static_cast<std::uint32_t>(stream_.Position()));
      PutSheet(*sheets_[i], i == 0, nextString);
    }
    stream_.PadTo(kCompoundMiniStreamCutoff);
    return stream_.Release();
  }

 private:
  void CollectStrings() {
    std::unordered_map<std::string_view, std::uint32_t> indexOf;
    for (const auto& sheet : sheets_) {
      ForEachUsedCell(*sheet, [&](std::uint16_t, std::uint16_t, const SheetCell& cell) {
        if (!cell.hasValue) return;
        auto [it, added] = indexOf.try_emplace(cell.value, 0);
        if (added) it->second = strings_.Append(CellTextUnits(cell.value));
        cellStrings_.push_back(it->second);
        strings_.CountReference();
      });
    }
  }

  void PutSheet(const WorksheetCells& sheet, bool firstSheet, std::size_t& nextString) {
    PutBof(stream_, kBofWorksheet);
    PutDimensions(stream_, UsedAreaOf(sheet));
    PutWindow2(stream_, firstSheet);
    ForEachUsedCell(sheet, [&](std::uint16_t row, std::uint16_t column, const SheetCell& cell) {
      const std::uint16_t xf = cell.textFormat ? kTextCellXf : kGeneralCellXf;
      if (cell.hasValue) {
        PutLabelSst(stream_, row, column, xf, cellStrings_[nextString++]);
      } else {
        stream_.BeginRecord(kRecordBlank);
        stream_.PutU16(row);
        stream_.PutU16(column);
        stream_.PutU16(xf);
        stream_.EndRecord();
      }
    });
    PutRecord(stream_, kRecordEof, {});
  }

  const SheetList& sheets_;
  BiffStream stream_;
  SharedStringTable strings_;
  std::vector<std::uint32_t> cellStrings_;  // string index of each valued cell, in sheet order
};

}  // namespace

Bytes BuildXlsWorkbookStream(const SheetList& sheets) {
  if (sheets.empty()) return {};
  for (const auto& sheet : sheets) {
    if (!sheet) return {};
  }
  return WorkbookStreamBuilder(sheets).Build();
}

bool WriteXlsWorkbook(ByteSink& sink, const SheetList& sheets) {
  const Bytes stream = BuildXlsWorkbookStream(sheets);
  if (stream.empty()) return false;
  return WriteCompoundFile(sink, "Workbook", stream);
}

}  // namespace vorlane
