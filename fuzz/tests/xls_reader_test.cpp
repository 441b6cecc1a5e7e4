// SPDX-License-Identifier: MIT
// The fuzz target's reader is what holds the writer to the format's grammar, so it must refuse a
// workbook that breaks it: each case takes a good workbook stream, breaks one rule and expects
// the reader to stop on a broken invariant.
#include "fuzz/xls_reader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "export/internal/biff_record_types.h"
#include "export/internal/xls_writer.h"
#include "gtest/gtest.h"

namespace vorlane::fuzz {
namespace {

using namespace biff;

std::uint16_t U16(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Where the first record of `type` starts, walking the records from the stream's start.
std::size_t FindRecord(const Bytes& stream, std::uint16_t type) {
  for (std::size_t at = 0; at + 4 <= stream.size(); at += 4 + U16(stream, at + 2)) {
    if (U16(stream, at) == type) return at;
  }
  ADD_FAILURE() << "no record " << type;
  return 0;
}

// Moves the whole record at `from` to stand before the record at `before`.
void MoveRecord(Bytes& stream, std::size_t from, std::size_t before) {
  const std::size_t size = 4 + U16(stream, from + 2);
  const Bytes record(stream.begin() + from, stream.begin() + from + size);
  stream.erase(stream.begin() + from, stream.begin() + from + size);
  stream.insert(stream.begin() + before, record.begin(), record.end());
}

// 40 rows of three text cells: two row blocks.
Bytes GoodStream() {
  auto sheet = std::make_shared<WorksheetCells>("Sheet1");
  for (int row = 0; row < 40; ++row) {
    for (int column = 0; column < 3; ++column) {
      SheetCell& cell = sheet->At(row, column);
      cell.value = "r" + std::to_string(row);
      cell.hasValue = true;
      cell.textFormat = true;
    }
  }
  return BuildXlsWorkbookStream({sheet});
}

struct BrokenRule {
  const char* rule;
  std::function<void(Bytes&)> breakIt;
};

const BrokenRule kBrokenRules[] = {
    {"WINDOW2 before the cells",
     [](Bytes& s) { MoveRecord(s, FindRecord(s, kWindow2), FindRecord(s, kDimensions)); }},
    {"COUNTRY before the BOUNDSHEET records",
     [](Bytes& s) { MoveRecord(s, FindRecord(s, kCountry), FindRecord(s, kBoundSheet)); }},
    {"a record the grammar does not allow there",
     [](Bytes& s) { s[FindRecord(s, kDefaultRowHeight)] = 0x26; }},
    {"DBCELL's offset to the first ROW", [](Bytes& s) { s[FindRecord(s, kDbCell) + 4] ^= 1; }},
    {"DBCELL's offset to a row's first cell",
     [](Bytes& s) { s[FindRecord(s, kDbCell) + 4 + 4 + 2] ^= 2; }},
    {"INDEX's pointer to a DBCELL", [](Bytes& s) { s[FindRecord(s, kIndex) + 4 + 16] ^= 4; }},
    {"INDEX's pointer to DEFCOLWIDTH", [](Bytes& s) { s[FindRecord(s, kIndex) + 4 + 12] ^= 4; }},
    {"INDEX's first row", [](Bytes& s) { s[FindRecord(s, kIndex) + 4 + 4] = 1; }},
    {"ROW's last column", [](Bytes& s) { s[FindRecord(s, kRow) + 4 + 4] = 2; }},
    {"ROW's first column", [](Bytes& s) { s[FindRecord(s, kRow) + 4 + 2] = 1; }},
    {"ROW naming a row without cells", [](Bytes& s) { s[FindRecord(s, kRow) + 4] = 33; }},
};

TEST(XlsReaderTest, ReadsTheGoodWorkbook) {
  const XlsWorkbook book = ReadWorkbookStream(GoodStream());
  ASSERT_EQ(book.sheets.size(), 1u);
  EXPECT_EQ(book.sheets[0].cells.size(), 120u);
}

TEST(XlsReaderTest, RefusesAWorkbookThatBreaksTheGrammar) {
  for (const BrokenRule& broken : kBrokenRules) {
    Bytes stream = GoodStream();
    broken.breakIt(stream);
    EXPECT_DEATH(ReadWorkbookStream(stream), "broken invariant") << broken.rule;
  }
}

}  // namespace
}  // namespace vorlane::fuzz
