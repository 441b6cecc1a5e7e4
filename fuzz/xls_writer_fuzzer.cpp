// SPDX-License-Identifier: MIT
// The .xls writer: sheets, cells, texts and counts chosen by the fuzzer, and the written file read
// back by a reader of our own that checks the compound file and the workbook against the
// format's grammar on the way (FAT and DIFAT, the records' order, sizes, CONTINUE splits, EXTSST,
// the SST count, ROW records against their cells, the DBCELL and INDEX offsets, DIMENSIONS) and
// gives back every cell for comparison with what was written. Input: settings (counted), then cell
// texts, zero-separated.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "encoding/code_page.h"
#include "export/internal/xls_writer.h"
#include "fuzz/encoding_checks.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/xls_reader.h"

namespace vorlane::fuzz {
namespace {

constexpr int kSheetRows = 65536;
constexpr int kSheetColumns = 256;
constexpr std::size_t kMaxCellUnits = 32767;
constexpr std::size_t kMaxLongText = 80000;

// Takes bytes up to a limit, then fails for good.
class LimitedSink final : public ByteSink {
 public:
  explicit LimitedSink(std::size_t limit) : left_(limit) {}
  bool Write(const std::uint8_t*, std::size_t size) override {
    failed_ = failed_ || size > left_;
    if (!failed_) left_ -= size;
    return !failed_;
  }

 private:
  std::size_t left_;
  bool failed_ = false;
};

// Rows near the sheet's last make a sheet of 65,536 rows: only in giant inputs.
int RowDial(Dials& dials) {
  const int kind = dials.Byte() % 4;
  if (kind == 0) return static_cast<int>(dials.Below(64));
  if (kind == 2 || !dials.Giant()) return static_cast<int>(dials.Below(3000));
  if (kind == 1) return kSheetRows - 4 + static_cast<int>(dials.Below(8));  // around the last row
  return dials.Word();
}

int ColumnDial(Dials& dials) {
  switch (dials.Byte() % 3) {
    case 0:
      return static_cast<int>(dials.Below(4));
    case 1:
      return kSheetColumns - 6 + static_cast<int>(dials.Below(10));  // around the last one
    default:
      return static_cast<int>(dials.Below(kSheetColumns));
  }
}

SheetList MakeSheets(Dials& dials, const TextList& texts) {
  SheetList sheets;
  const std::size_t count = 1 + dials.Byte() % 3;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = "Sheet" + std::to_string(i + 1);
    if (dials.Flag()) name += std::string(dials.Below(40), 'x');  // past the 31 a name may hold
    sheets.push_back(std::make_shared<WorksheetCells>(name));
  }
  const std::size_t cellCount = dials.Byte();
  for (std::size_t i = 0; i < cellCount; ++i) {
    WorksheetCells& sheet = *sheets[dials.Below(sheets.size())];
    SheetCell& cell = sheet.At(RowDial(dials), ColumnDial(dials));
    const std::uint8_t flags = dials.Byte();
    const Text& text = texts[dials.Below(texts.size())];
    if (flags & 1) {
      cell.value = Repeated(text, dials.Repeats(), kMaxLongText);
      cell.hasValue = true;
    }
    if (flags & 2) cell.textFormat = true;
  }
  // A list as the export writes it: three text cells a row, most of them different; now and
  // then thousands of rows.
  const std::size_t listRows = dials.Repeats() / 16;
  for (std::size_t row = 1; row <= listRows; ++row) {
    for (int column = 0; column < 3; ++column) {
      SheetCell& cell = sheets[0]->At(static_cast<int>(row), column);
      cell.value = texts[(3 * row + column) % texts.size()] + std::to_string(row % 1000);
      cell.hasValue = true;
      cell.textFormat = true;
    }
  }
  return sheets;
}

std::u16string ExpectedUnits(const Text& gbk) {
  std::u16string units = UnitsOf(GbkToWide(gbk));
  units.pop_back();  // the terminator
  if (units.size() > kMaxCellUnits) units.resize(kMaxCellUnits);
  return units;
}

void CheckSheet(const WorksheetCells& written, const XlsSheet& read, const XlsWorkbook& book) {
  FUZZ_CHECK(read.name == written.Name().substr(0, 31));
  std::size_t next = 0;
  const auto& rows = written.Rows();
  for (std::size_t r = 0; r < std::min<std::size_t>(rows.size(), kSheetRows); ++r) {
    for (std::size_t c = 0; c < std::min<std::size_t>(rows[r].size(), kSheetColumns); ++c) {
      const SheetCell& cell = rows[r][c];
      if (!cell.IsUsed()) continue;
      FUZZ_CHECK(next < read.cells.size());
      const XlsCell& got = read.cells[next++];
      FUZZ_CHECK(got.row == r && got.column == c);
      FUZZ_CHECK(got.xf == (cell.textFormat ? 16 : 15));
      FUZZ_CHECK(got.hasString == cell.hasValue);
      if (cell.hasValue) FUZZ_CHECK(book.strings[got.string] == ExpectedUnits(cell.value));
    }
  }
  FUZZ_CHECK(next == read.cells.size());
}

}  // namespace
}  // namespace vorlane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlane;
  using namespace vorlane::fuzz;
  FuzzFields fields(data, size);
  Dials dials(fields.NextCounted(), ScaleOf(data, size));
  TextList texts;
  while (!fields.Done() && texts.size() < 64) texts.push_back(fields.Next());
  if (texts.empty()) texts.emplace_back();
  const SheetList sheets = MakeSheets(dials, texts);

  MemorySink sink;
  FUZZ_CHECK(WriteXlsWorkbook(sink, sheets));
  const XlsWorkbook book = ReadWorkbookStream(WorkbookStreamOfFile(sink.Contents()));
  FUZZ_CHECK(book.sheets.size() == sheets.size());
  for (std::size_t i = 0; i < sheets.size(); ++i) CheckSheet(*sheets[i], book.sheets[i], book);

  // A sink that stops taking bytes part-way fails the write.
  if (dials.Flag()) {
    const std::size_t limit = dials.Below(sink.Contents().size() + 1);
    LimitedSink limited(limit);
    FUZZ_CHECK(WriteXlsWorkbook(limited, sheets) == (limit >= sink.Contents().size()));
  }
  FUZZ_CHECK(!WriteXlsWorkbook(sink, {}));
  return 0;
}
