// SPDX-License-Identifier: MIT
#include "export/internal/byte_sink.h"

#include <filesystem>
#include <stdexcept>

#include "export/tests/failing_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testsupport/temporary_folder.h"
#include "testsupport/whole_file.h"

namespace vorlane {
namespace {

using ::testing::ElementsAre;
using vorlane::test::FailingSink;
using vorlane::test::ReadWholeFile;
using vorlane::test::TemporaryFolder;
using vorlane::test::WriteWholeFile;

// Writes `count` copies of the byte 0x5A, which is the ASCII 'Z' the tests compare the file
// against, in a single Write call, and passes on whatever the sink returns.
bool WriteBytes(ByteSink& sink, std::size_t count) {
  const Bytes bytes(count, 0x5A);
  return sink.Write(bytes);
}

// The 200,000 bytes replace the three-byte file completely. Afterwards the folder lists only the
// target, so nothing used while replacing it is left beside it.
TEST(ReplaceFileTest, CompleteWriteReplacesTheFile) {
  TemporaryFolder dir;
  const std::string path = dir.File("采集的数据.xls");
  WriteWholeFile(path, "old");
  ASSERT_TRUE(ReplaceFileAtomically(path, [](ByteSink& sink) { return WriteBytes(sink, 200000); }));
  EXPECT_EQ(ReadWholeFile(path), std::string(200000, 'Z'));
  EXPECT_THAT(dir.EntryNames(), ElementsAre("采集的数据.xls"));
}

// The parameter is the limit given to FailingSink. Every value in the list stays below the 300,000
// bytes the writer sends, so no write can complete.
class FailedWriteTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FailedWriteTest, LeavesTheOldFileAndNoLeftovers) {
  TemporaryFolder dir;
  const std::string path = dir.File("book.xls");
  WriteWholeFile(path, "the old workbook");
  const std::size_t limit = GetParam();
  EXPECT_FALSE(ReplaceFileAtomically(path, [limit](ByteSink& sink) {
    FailingSink failing(sink, limit);
    return WriteBytes(failing, 300000);
  }));
  EXPECT_EQ(ReadWholeFile(path), "the old workbook");
  EXPECT_THAT(dir.EntryNames(), ElementsAre("book.xls"));
}

INSTANTIATE_TEST_SUITE_P(Limits, FailedWriteTest, ::testing::Values(0u, 1u, 65536u, 299999u));

// An exception thrown by the writer after 1,000 bytes must come back as false rather than escape
// ReplaceFileAtomically. The old contents must stay, and no other entry may be left in the folder.
TEST(ReplaceFileTest, ThrowingWriterLeavesTheOldFile) {
  TemporaryFolder dir;
  const std::string path = dir.File("book.xls");
  WriteWholeFile(path, "the old workbook");
  EXPECT_FALSE(ReplaceFileAtomically(path, [](ByteSink& sink) -> bool {
    WriteBytes(sink, 1000);
    throw std::runtime_error("out of memory");
  }));
  EXPECT_EQ(ReadWholeFile(path), "the old workbook");
  EXPECT_THAT(dir.EntryNames(), ElementsAre("book.xls"));
}

// Each of these targets fails: a file below a missing folder, a path that is an existing
// directory, and an empty path. The directory must stay a directory, and no other entry may
// appear.
TEST(ReplaceFileTest, TargetsThatCannotBeWrittenFail) {
  TemporaryFolder dir;
  std::filesystem::create_directory(dir.File("a directory"));
  const auto write = [](ByteSink& sink) { return WriteBytes(sink, 10); };
  EXPECT_FALSE(ReplaceFileAtomically(dir.File("missing/book.xls"), write));
  EXPECT_FALSE(ReplaceFileAtomically(dir.File("a directory"), write));
  EXPECT_FALSE(ReplaceFileAtomically("", write));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("a directory")));
  EXPECT_THAT(dir.EntryNames(), ElementsAre("a directory"));
}

}  // namespace
}  // namespace vorlane
