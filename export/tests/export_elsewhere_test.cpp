// SPDX-License-Identifier: MIT
// Where the export goes when the run directory cannot hold it (an installed program's folder):
// the user's documents folder as the desktop defines it, else the home folder, else the temporary
// folder; only the file just written is opened. Each export runs in a forked child with a made-up
// user's environment, since GLib reads the user's folders once per process.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "export/on_export_clicked.h"
#include "export/tests/test_result_list.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testsupport/forked_run.h"
#include "testsupport/gbk_reference.h"
#include "testsupport/temporary_folder.h"
#include "testsupport/whole_file.h"
#include "testsupport/xlrd_reader.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using vorlane::test::Gbk;
using vorlane::test::ReadWholeFile;
using vorlane::test::ReadWithXlrd;
using vorlane::test::RunForked;
using vorlane::test::TemporaryFolder;
using vorlane::test::TestResultList;
using vorlane::test::WorkbookReading;
using vorlane::test::WriteWholeFile;

enum class RunDirectory { kMissing, kBelowAFile, kUnknown };
enum class Documents { kUsable, kNotDefined, kAFile };
enum class Place { kDocuments, kHome, kTemporary, kNowhere };

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A made-up user whose folders all live in one temporary folder. "blocker" there is a regular
// file: nothing can be made below it, not even by root, so a folder below it holds nothing.
class MadeUpUser : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.Created());
    WriteWholeFile(root_.File("blocker"), "a file, not a folder");
    for (const char* folder : {"config", "home", "tmp"}) fs::create_directory(root_.File(folder));
    list_.AddContactAtTop(Gbk("张伟"), Gbk("13800138000"));
    list_.AddContactAtTop(Gbk("王芳"), Gbk("01088886666"));
  }

  std::string Blocked(const std::string& name) const { return root_.File("blocker") + "/" + name; }
  std::string Home() const { return homeUsable_ ? root_.File("home") : Blocked("home"); }
  std::string DocumentsFolder() const { return Home() + "/文档"; }
  std::string Temporary() const { return temporaryUsable_ ? root_.File("tmp") : Blocked("tmp"); }
  std::string PathIn(Place place) const {
    switch (place) {
      case Place::kDocuments:
        return ExportFilePath(DocumentsFolder());
      case Place::kHome:
        return ExportFilePath(Home());
      case Place::kTemporary:
        return ExportFilePath(Temporary());
      case Place::kNowhere:
        break;
    }
    return {};
  }

  // The desktop's user-dirs file names the documents folder the usual way, below $HOME.
  void SetUpDocuments(Documents documents) {
    if (documents == Documents::kNotDefined) return;
    WriteWholeFile(root_.File("config/user-dirs.dirs"),
                   "# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\n"
                   "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n");
    if (!homeUsable_) return;
    if (documents == Documents::kUsable) fs::create_directory(DocumentsFolder());
    if (documents == Documents::kAFile) WriteWholeFile(DocumentsFolder(), "not a folder");
  }

  // Exports in a forked child that runs as this user; the paths shown to the user.
  // `limitChild` runs in the child first.
  std::vector<std::string> ExportAsTheUser(const std::string& runDirectory,
                                           const std::function<void()>& limitChild = {}) {
    const std::string shownList = root_.File("shown");
    const int status = RunForked([&] {
      if (limitChild) limitChild();
      ::setenv("HOME", Home().c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", root_.File("config").c_str(), 1);
      ::setenv("TMPDIR", Temporary().c_str(), 1);
      ExcelProgram program;
      ExcelWorkbook workbook;
      std::string shown;
      program.SetDesktopOpener([&shown](const std::string& path) {
        shown += path + "\n";
        return true;
      });
      OnExportClicked(list_, program, workbook, runDirectory, [] {});
      WriteWholeFile(shownList, shown);
      return 0;
    });
    EXPECT_EQ(status, 0);
    return Lines(ReadWholeFile(shownList));
  }

  void ExpectTheRowsIn(const std::string& path) const {
    const WorkbookReading book = ReadWithXlrd(path);
    ASSERT_TRUE(book.ok) << path << ": " << book.error;
    ASSERT_EQ(book.sheets.size(), 1u);
    ASSERT_EQ(book.sheets[0].rows, 3);
    const auto* top = book.sheets[0].At(1, 0);
    const auto* phone = book.sheets[0].At(2, 2);
    ASSERT_TRUE(top != nullptr && phone != nullptr);
    EXPECT_EQ(top->value, "王芳");
    EXPECT_EQ(phone->value, "13800138000");
  }

  TemporaryFolder root_;
  TestResultList list_;
  bool homeUsable_ = true;
  bool temporaryUsable_ = true;
};

struct ElsewhereCase {
  const char* name;
  RunDirectory runDirectory;
  Documents documents;
  bool homeUsable;
  bool temporaryUsable;
  Place expected;
};

void PrintTo(const ElsewhereCase& c, std::ostream* out) { *out << c.name; }

class ExportElsewhereTest : public MadeUpUser,
                            public ::testing::WithParamInterface<ElsewhereCase> {};

TEST_P(ExportElsewhereTest, SavesInTheFirstFolderThatHoldsItAndShowsThatFile) {
  const ElsewhereCase& c = GetParam();
  homeUsable_ = c.homeUsable;
  temporaryUsable_ = c.temporaryUsable;
  SetUpDocuments(c.documents);
  std::string runDirectory;  // unknown: the program could not tell where it lies
  if (c.runDirectory == RunDirectory::kMissing) runDirectory = root_.File("gone");
  if (c.runDirectory == RunDirectory::kBelowAFile) runDirectory = Blocked("run");

  const std::vector<std::string> shown = ExportAsTheUser(runDirectory);

  // An unknown run directory must not turn into the root folder.
  EXPECT_FALSE(fs::exists(ExportFilePath(runDirectory))) << ExportFilePath(runDirectory);
  for (const Place place : {Place::kDocuments, Place::kHome, Place::kTemporary}) {
    if (place != c.expected) {
      EXPECT_FALSE(fs::exists(PathIn(place))) << PathIn(place);
    }
  }
  if (c.expected == Place::kNowhere) {
    EXPECT_THAT(shown, IsEmpty());
    return;
  }
  EXPECT_THAT(shown, ElementsAre(PathIn(c.expected)));
  ExpectTheRowsIn(PathIn(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportElsewhereTest,
    ::testing::Values(ElsewhereCase{"DocumentsFolder", RunDirectory::kBelowAFile,
                                    Documents::kUsable, true, true, Place::kDocuments},
                      ElsewhereCase{"MissingRunDirectory", RunDirectory::kMissing,
                                    Documents::kUsable, true, true, Place::kDocuments},
                      ElsewhereCase{"HomeWithoutDocumentsFolder", RunDirectory::kBelowAFile,
                                    Documents::kNotDefined, true, true, Place::kHome},
                      ElsewhereCase{"HomeWhenDocumentsIsAFile", RunDirectory::kBelowAFile,
                                    Documents::kAFile, true, true, Place::kHome},
                      ElsewhereCase{"TemporaryWithoutHome", RunDirectory::kMissing,
                                    Documents::kUsable, false, true, Place::kTemporary},
                      ElsewhereCase{"UnknownRunDirectory", RunDirectory::kUnknown,
                                    Documents::kUsable, true, true, Place::kDocuments},
                      ElsewhereCase{"NowhereShowsNothing", RunDirectory::kBelowAFile,
                                    Documents::kUsable, false, false, Place::kNowhere}),
    [](const ::testing::TestParamInfo<ElsewhereCase>& testInfo) { return testInfo.param.name; });

// Permission bits do not stop root; the immutable flag does.
class UnwritableDirectory {
 public:
  explicit UnwritableDirectory(std::string dir) : dir_(std::move(dir)) {
    ::chmod(dir_.c_str(), 0555);
    if (CanCreateFiles()) SetImmutable(true);
    unwritable_ = !CanCreateFiles();
  }
  ~UnwritableDirectory() {
    SetImmutable(false);
    ::chmod(dir_.c_str(), 0755);
  }
  UnwritableDirectory(const UnwritableDirectory&) = delete;
  UnwritableDirectory& operator=(const UnwritableDirectory&) = delete;
  bool Unwritable() const { return unwritable_; }

 private:
  bool CanCreateFiles() const {
    const std::string probe = dir_ + "/probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
  }
  void SetImmutable(bool on) const {
    const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
  }

  std::string dir_;
  bool unwritable_ = false;
};

// An installed program's folder that holds an export of an earlier run: that old file is neither
// touched nor shown as if it were this export, whether or not the new one found a place.
TEST_F(MadeUpUser, OldExportInAnUnwritableRunDirectoryStaysAndIsNeverShown) {
  SetUpDocuments(Documents::kUsable);
  const struct {
    bool userFoldersUsable;
    Place expected;
  } cases[] = {{true, Place::kDocuments}, {false, Place::kNowhere}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userFoldersUsable ? "documents folder usable" : "no folder usable");
    homeUsable_ = temporaryUsable_ = c.userFoldersUsable;
    const TemporaryFolder runDirectory;
    const std::string oldExport = ExportFilePath(runDirectory.Path());
    WriteWholeFile(oldExport, "an old export");
    std::vector<std::string> shown;
    {
      UnwritableDirectory guard(runDirectory.Path());
      if (!guard.Unwritable()) GTEST_SKIP() << "cannot make a directory unwritable here";
      shown = ExportAsTheUser(runDirectory.Path());
    }

    EXPECT_EQ(ReadWholeFile(oldExport), "an old export");
    std::vector<std::string> inRunDirectory;
    for (const auto& entry : fs::directory_iterator(runDirectory.Path()))
      inRunDirectory.push_back(entry.path().string());
    EXPECT_THAT(inRunDirectory, ElementsAre(oldExport));
    if (c.expected == Place::kNowhere) {
      EXPECT_THAT(shown, IsEmpty());
    } else {
      EXPECT_THAT(shown, ElementsAre(PathIn(c.expected)));
      ExpectTheRowsIn(PathIn(c.expected));
    }
  }
}

// A save that fails part way (here: no file may grow past 4 KiB, as on a full disk) replaces
// nothing: the old export stays whole, and no half-written file is left or shown.
TEST_F(MadeUpUser, SaveFailingPartWayLeavesTheOldExportWhole) {
  SetUpDocuments(Documents::kUsable);
  const TemporaryFolder runDirectory;
  const std::string oldExport = ExportFilePath(runDirectory.Path());
  WriteWholeFile(oldExport, "an old export");

  const std::vector<std::string> shown = ExportAsTheUser(runDirectory.Path(), [] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit smallFiles{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &smallFiles);
  });

  EXPECT_EQ(ReadWholeFile(oldExport), "an old export");
  std::vector<std::string> inRunDirectory;
  for (const auto& entry : fs::directory_iterator(runDirectory.Path()))
    inRunDirectory.push_back(entry.path().string());
  EXPECT_THAT(inRunDirectory, ElementsAre(oldExport));
  EXPECT_FALSE(fs::exists(PathIn(Place::kDocuments)));
  EXPECT_THAT(shown, IsEmpty());
}

}  // namespace
}  // namespace vorlane
