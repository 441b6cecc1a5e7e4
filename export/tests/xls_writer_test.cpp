// SPDX-License-Identifier: MIT
#include "export/internal/xls_writer.h"

#include <cstdint>
#include <string>
#include <vector>

#include "export/internal/biff_record_types.h"
#include "export/internal/byte_sink.h"
#include "export/internal/compound_file.h"
#include "export/tests/failing_sink.h"
#include "export/tests/test_result_list.h"
#include "gtest/gtest.h"
#include "testsupport/gbk_reference.h"
#include "testsupport/temporary_folder.h"
#include "testsupport/xlrd_reader.h"

namespace vorlane {
namespace {

using vorlane::test::FailingSink;
using vorlane::test::Gbk;
using vorlane::test::ReadWithXlrd;
using vorlane::test::TemporaryFolder;

// Texts in UTF-8, built from whole characters so that a cut can be predicted.
const std::vector<std::string> kChinese = {"张", "王", "李", "赵", "联", "系", "人",
                                           "方", "式", "采", "集", "数", "据"};
// Each of these is one byte in UTF-8 and in GBK.
const std::vector<std::string> kAscii = {"a", "Z", "0", "9", " ", "-", "@", "x"};
const std::vector<std::string> kLatin1 = {"é", "ü", "à"};  // in GBK and below U+0100

// Deterministic strings of many lengths and mixes, enough of them to fill dozens of records so
// that the record boundaries fall at every kind of place.
std::vector<std::string> VariedStrings(std::uint32_t seed, int count) {
  // A linear congruential step modulo 2^32, done by uint32 wraparound, so a seed always yields the
  // same strings.
  std::uint32_t state = seed;
  const auto next = [&state](std::uint32_t bound) {
    state = state * 1664525u + 1013904223u;
    // The low 8 bits are dropped before reducing into [0, bound), because the low bits of such a
    // generator repeat with short periods.
    return (state >> 8) % bound;
  };
  std::vector<std::string> strings;
  for (int i = 0; i < count; ++i) {
    const std::uint32_t kind = next(4);  // ASCII, Latin-1 with ASCII, Chinese, all mixed
    // One string in ten draws a length below 9000 characters and the rest below 700, so some
    // strings span several records.
    const std::uint32_t length = next(10) == 0 ? next(9000) : next(700);
    std::string s;
    for (std::uint32_t c = 0; c < length; ++c) {
      // Kind 3 draws a class per character, mixing characters below U+0100 with Chinese ones
      // inside one string.
      const std::uint32_t pick = kind == 3 ? next(3) : kind;
      if (pick == 0) s += kAscii[next(kAscii.size())];
      if (pick == 1) s += next(2) ? kLatin1[next(kLatin1.size())] : kAscii[next(kAscii.size())];
      if (pick >= 2) s += kChinese[next(kChinese.size())];
    }
    strings.push_back(s);
  }
  return strings;
}

// Repeat("a张", 2) is "a张a张".
std::string Repeat(const std::string& unit, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += unit;
  return s;
}

// One sheet with the given texts down column A, each cell formatted as text.
SheetList ColumnOfTexts(const std::vector<std::string>& utf8Texts) {
  // Text r goes to row r, column 0, converted to GBK, with hasValue and textFormat set.
  auto sheet = std::make_shared<WorksheetCells>("Sheet1");
  for (std::size_t r = 0; r < utf8Texts.size(); ++r) {
    SheetCell& cell = sheet->At(static_cast<int>(r), 0);
    cell.value = Gbk(utf8Texts[r]);
    cell.hasValue = true;
    cell.textFormat = true;
  }
  return {sheet};
}

// A failed write records a test failure but still returns the path, so the read that follows
// reports what the file holds.
std::string WriteToFile(const TemporaryFolder& dir, const SheetList& sheets) {
  const std::string path = dir.File("book.xls");
  EXPECT_TRUE(
      ReplaceFileAtomically(path, [&](ByteSink& sink) { return WriteXlsWorkbook(sink, sheets); }));
  return path;
}

// Expects exactly one cell per text, one per row from row 0, each formatted "@" and equal to the
// UTF-8 text. It stops at the first wrong value.
void ExpectReadBackAs(const std::string& path, const std::vector<std::string>& expected) {
  const auto book = ReadWithXlrd(path);
  ASSERT_TRUE(book.ok) << book.error;
  ASSERT_EQ(book.sheets.size(), 1u);
  const auto& cells = book.sheets[0].cells;
  ASSERT_EQ(cells.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(cells[i].row, static_cast<int>(i));
    EXPECT_EQ(cells[i].format, "@");
    ASSERT_EQ(cells[i].value, expected[i]) << "string " << i << " of " << expected.size();
  }
}

class SharedStringsTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(SharedStringsTest, StringsCrossingRecordBoundariesReadBackExactly) {
  std::vector<std::string> texts = VariedStrings(GetParam(), 400);
  // texts[3] again, as a duplicate that should share one string entry. The empty string at index
  // 11 covers a zero-length string.
  texts.insert(texts.begin() + 7, texts[3]);  // a repeated text is shared
  texts.insert(texts.begin() + 11, "");
  TemporaryFolder dir;
  ExpectReadBackAs(WriteToFile(dir, ColumnOfTexts(texts)), texts);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SharedStringsTest, ::testing::Values(1u, 2u, 3u, 20240601u));

TEST(XlsWriterTest, TextsLongerThanACellHoldsAreCutAt32767Characters) {
  const std::vector<std::string> texts = {Repeat("张", 40000), Repeat("x", 33000),
                                          Repeat("a张", 20000), Repeat("b", 32767)};
  // Cut by characters, not bytes. 16383 "a张" pairs are 32766 characters, and the extra "a" makes
  // 32767, so the cut falls before a 张.
  const std::vector<std::string> expected = {Repeat("张", 32767), Repeat("x", 32767),
                                             Repeat("a张", 16383) + "a", Repeat("b", 32767)};
  TemporaryFolder dir;
  ExpectReadBackAs(WriteToFile(dir, ColumnOfTexts(texts)), expected);
}

// Walks the SST and its CONTINUE records as a reader that follows the format's rules strictly
// would, and checks the EXTSST index against where the strings really start.
class SstLayout {
 public:
  // Gathers the SST record and every CONTINUE after it until EXTSST appears. records_ stays empty
  // until the SST, so CONTINUEs of earlier records are skipped. Bodies are kept without their
  // 4-byte header, and headerAt is where that header starts.
  explicit SstLayout(const Bytes& stream) {
    std::size_t at = 0;
    while (at + 4 <= stream.size()) {
      const std::uint16_t type = U16(stream, at);
      const std::uint16_t size = U16(stream, at + 2);
      if (type == biff::kSst || (type == biff::kContinue && !records_.empty() && extSst_.empty())) {
        records_.push_back({at, Bytes(stream.begin() + at + 4, stream.begin() + at + 4 + size)});
      } else if (type == biff::kExtSst) {
        extSst_.assign(stream.begin() + at + 4, stream.begin() + at + 4 + size);
      }
      // Applies to every record walked, not only the SST ones.
      EXPECT_LE(size, 8224u);
      at += 4 + size;
      // Stops at the first EOF after EXTSST, so the sheet records that follow are not scanned.
      if (type == biff::kEof && !extSst_.empty()) break;  // end of the globals
    }
  }

  void Check(std::uint32_t expectedTotal, std::uint32_t expectedUnique) {
    ASSERT_FALSE(records_.empty());
    ASSERT_FALSE(extSst_.empty());
    const Bytes& first = records_[0].data;
    EXPECT_EQ(U32(first, 0), expectedTotal);
    ASSERT_EQ(U32(first, 4), expectedUnique);
    // EXTSST holds strings per bucket, then 8 bytes per bucket. With 300 strings and 8 per bucket
    // that is 38 buckets, so 2 + 8 × 38 = 306 bytes.
    const std::uint16_t perBucket = U16(extSst_, 0);
    ASSERT_GE(perBucket, 8);
    const std::size_t buckets = (expectedUnique + perBucket - 1) / perBucket;
    ASSERT_EQ(extSst_.size(), 2 + 8 * buckets);

    std::size_t record = 0;
    // The first SST record begins with the two 32-bit counts, so the first string starts at byte
    // 8.
    std::size_t pos = 8;
    for (std::uint32_t i = 0; i < expectedUnique; ++i) {
      // A string may start a new CONTINUE when the previous one filled its record exactly.
      if (pos == records_[record].data.size()) {
        ++record;
        pos = 0;
        ASSERT_LT(record, records_.size()) << "string " << i;
      }
      const Bytes& data = records_[record].data;
      // The 3-byte header (16-bit character count, then flags) must stay in one record. Only flags
      // 0 (one byte per character) and 1 (two bytes) are accepted.
      ASSERT_LE(pos + 3, data.size()) << "header of string " << i << " split";
      const std::uint16_t length = U16(data, pos);
      const std::uint8_t flags = data[pos + 2];
      ASSERT_TRUE(flags == 0 || flags == 1) << "string " << i;
      const std::size_t unit = flags == 1 ? 2 : 1;
      if (length > 0) {
        ASSERT_LE(pos + 3 + unit, data.size()) << "string " << i << " header without character";
      }
      if (i % perBucket == 0) {
        const std::size_t b = 2 + 8 * (i / perBucket);
        // For the first string of each bucket, EXTSST holds its stream offset and its offset
        // within its record, both counting the 4-byte header. A string at pos 8 of an SST whose
        // header is at 1000 needs 1012 and 12.
        EXPECT_EQ(U32(extSst_, b), records_[record].headerAt + 4 + pos) << "bucket of " << i;
        EXPECT_EQ(U16(extSst_, b + 4), 4 + pos) << "bucket of " << i;
      }
      pos += 3;
      std::size_t left = length;
      for (;;) {
        const Bytes& chars = records_[record].data;
        // Takes only whole characters. With two-byte units, an odd leftover byte is not used, so
        // no character is split.
        const std::size_t take = std::min(left, (chars.size() - pos) / unit);
        left -= take;
        pos += take * unit;
        if (left == 0) break;
        ASSERT_GE(chars.size() - pos, 0u);
        ++record;
        ASSERT_LT(record, records_.size()) << "string " << i << " runs off the end";
        ASSERT_FALSE(records_[record].data.empty());
        EXPECT_EQ(records_[record].data[0], flags) << "flags not repeated for string " << i;
        // Each continued piece starts with the string's flags byte again, so its characters resume
        // at offset 1.
        pos = 1;
      }
    }
    // The last string must end exactly at the end of the last collected record.
    EXPECT_EQ(record, records_.size() - 1);
    EXPECT_EQ(pos, records_.back().data.size());
  }

 private:
  struct Record {
    std::size_t headerAt;
    Bytes data;
  };
  // Little-endian, as every BIFF field is.
  static std::uint16_t U16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
  }
  static std::uint32_t U32(const Bytes& b, std::size_t at) {
    return U16(b, at) | (static_cast<std::uint32_t>(U16(b, at + 2)) << 16);
  }

  std::vector<Record> records_;
  Bytes extSst_;
};

TEST(XlsWriterTest, SharedStringRecordsFollowTheContinueRules) {
  for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    std::vector<std::string> texts = VariedStrings(seed, 300);
    // Two duplicates make 302 string cells over 300 distinct strings.
    texts.push_back(texts[0]);
    texts.push_back(texts[1]);
    SCOPED_TRACE(seed);
    SstLayout(BuildXlsWorkbookStream(ColumnOfTexts(texts))).Check(302, 300);
  }
}

TEST(XlsWriterTest, StreamIsPaddedForTheCompoundFile) {
  const Bytes stream = BuildXlsWorkbookStream({std::make_shared<WorksheetCells>("Sheet1")});
  // One empty sheet still yields at least kCompoundMiniStreamCutoff bytes. No sheets, or a null
  // sheet, yields no bytes, and writing no sheets fails.
  EXPECT_GE(stream.size(), kCompoundMiniStreamCutoff);
  EXPECT_TRUE(BuildXlsWorkbookStream({}).empty());
  EXPECT_TRUE(BuildXlsWorkbookStream({nullptr}).empty());
  MemorySink sink;
  EXPECT_FALSE(WriteXlsWorkbook(sink, {}));
}

TEST(XlsWriterTest, FormattedCellsWithoutValueAndGeneralCellsKeepTheirFormats) {
  auto sheet = std::make_shared<WorksheetCells>("Sheet1");
  sheet->At(0, 0).textFormat = true;  // formatted, no value
  sheet->At(1, 2).value = "12";
  sheet->At(1, 2).hasValue = true;  // a value, general format
  // Because (3,1) is not counted, the sheet has 2 rows, sized by (1,2).
  sheet->At(3, 1);                  // touched only: not a cell of the file
  TemporaryFolder dir;
  const auto book = ReadWithXlrd(WriteToFile(dir, {sheet}));
  ASSERT_TRUE(book.ok) << book.error;
  ASSERT_EQ(book.sheets.size(), 1u);
  const auto& s = book.sheets[0];
  EXPECT_EQ(s.rows, 2);
  EXPECT_EQ(s.columns, 3);
  ASSERT_NE(s.At(0, 0), nullptr);
  EXPECT_EQ(s.At(0, 0)->type, 6);  // blank
  EXPECT_EQ(s.At(0, 0)->format, "@");
  ASSERT_NE(s.At(1, 2), nullptr);
  // "12" stays a text value even though its format is General.
  EXPECT_EQ(s.At(1, 2)->type, 1);
  EXPECT_EQ(s.At(1, 2)->value, "12");
  EXPECT_EQ(s.At(1, 2)->format, "General");
}

// The counting pass and the writing pass run the same code, so only cells that change between
// them can move a record; the writing pass must then name the first record that moved.
TEST(XlsWriterTest, RecordThatMovesAfterTheCountingPassIsNamed) {
  // Blanks in columns 0 and 2 of 40 rows. The writer built below counts record positions from this
  // state.
  auto sheet = std::make_shared<WorksheetCells>("Sheet1");
  for (int row = 0; row < 40; ++row) {
    sheet->At(row, 0).textFormat = true;
    sheet->At(row, 2).textFormat = true;
  }
  XlsWorkbookWriter writer({sheet});
  // Changing the sheet after construction adds a record that was not counted, so the write pass
  // finds the block's DBCELL at a different offset.
  sheet->At(1, 1).textFormat = true;  // one more BLANK in the first block
  MemorySink sink;
  EXPECT_FALSE(writer.Write(sink));
  EXPECT_EQ(writer.Misplaced().rfind("DBCELL of block 1 of sheet 1 came at ", 0), 0u)
      << writer.Misplaced();

  // A writer built after the change counts the same cells it writes.
  XlsWorkbookWriter unchanged({sheet});
  MemorySink again;
  EXPECT_TRUE(unchanged.Write(again));
  EXPECT_EQ(unchanged.Misplaced(), "");
}

// The parameter is the fraction of the workbook's size after which the sink fails.
class FailingSinkTest : public ::testing::TestWithParam<double> {};

TEST_P(FailingSinkTest, SinkFailingPartWayMakesTheWriteFail) {
  const SheetList sheets = ColumnOfTexts(VariedStrings(7, 100));
  MemorySink whole;
  ASSERT_TRUE(WriteXlsWorkbook(whole, sheets));
  const std::size_t size = whole.Contents().size();
  ASSERT_GT(size, 8192u);

  // limit runs from 0 to size−1, so even at 1.0 the last byte is refused. For example, size 10001
  // at 0.5 gives 5000.
  const auto limit = static_cast<std::size_t>(GetParam() * static_cast<double>(size - 1));
  MemorySink kept;
  FailingSink failing(kept, limit);
  EXPECT_FALSE(WriteXlsWorkbook(failing, sheets));
  EXPECT_LE(kept.Contents().size(), limit);
}

INSTANTIATE_TEST_SUITE_P(Fractions, FailingSinkTest,
                         ::testing::Values(0.0, 0.0001, 0.1, 0.5, 0.9, 1.0));

}  // namespace
}  // namespace vorlane
