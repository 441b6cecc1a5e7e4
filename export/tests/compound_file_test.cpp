// SPDX-License-Identifier: MIT
#include "export/internal/compound_file.h"

#include <string>

#include "gtest/gtest.h"
#include "testsupport/temporary_folder.h"
#include "testsupport/whole_file.h"
#include "testsupport/xlrd_reader.h"

namespace vorlane {
namespace {

using vorlane::test::RunPython;
using vorlane::test::TemporaryFolder;
using vorlane::test::WriteWholeFile;

// xlrd's own compound-file reader, which checks the sector chains for corruption.
constexpr char kCompareScript[] = R"(
import sys, xlrd.compdoc
data = open(sys.argv[1], 'rb').read()
doc = xlrd.compdoc.CompDoc(data, logfile=open('/dev/null', 'w'))
stream = bytes(doc.get_named_stream('Workbook'))
expected = open(sys.argv[2], 'rb').read()
print('same' if stream == expected else 'differ: %d against %d bytes' % (len(stream), len(expected)))
)";

Bytes Pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));  // differs from sector to sector
  }
  return bytes;
}

class CompoundFileTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CompoundFileTest, StreamReadsBackThroughAnIndependentReader) {
  const Bytes stream = Pattern(GetParam());
  MemorySink sink;
  ASSERT_TRUE(WriteCompoundFile(sink, "Workbook", stream));
  EXPECT_EQ(sink.Contents().size() % 512, 0u);

  TemporaryFolder dir;
  WriteWholeFile(dir.File("file.cfb"), std::string(sink.Contents().begin(), sink.Contents().end()));
  WriteWholeFile(dir.File("stream.bin"), std::string(stream.begin(), stream.end()));
  bool ok = false;
  const std::string answer =
      RunPython(kCompareScript, {dir.File("file.cfb"), dir.File("stream.bin")}, ok);
  ASSERT_TRUE(ok) << answer;
  EXPECT_EQ(answer, "same\n");
}

// 109 FAT sectors (the most the header lists) map 13,952 sectors: the stream sizes around that
// need the first DIFAT sector, and 16 MB needs two of them.
INSTANTIATE_TEST_SUITE_P(Sizes, CompoundFileTest,
                         ::testing::Values(4096u, 4097u, 65535u, 13842u * 512, 13842u * 512 + 1,
                                           16u << 20));

TEST(CompoundFileRejectsTest, StreamsItCannotHoldAndBadNames) {
  MemorySink sink;
  EXPECT_FALSE(WriteCompoundFile(sink, "Workbook", Pattern(kCompoundMiniStreamCutoff - 1)));
  EXPECT_FALSE(WriteCompoundFile(sink, "", Pattern(kCompoundMiniStreamCutoff)));
  EXPECT_FALSE(WriteCompoundFile(sink, std::string(32, 'x'), Pattern(kCompoundMiniStreamCutoff)));
  EXPECT_TRUE(sink.Contents().empty());
}

}  // namespace
}  // namespace vorlane
