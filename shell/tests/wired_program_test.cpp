// SPDX-License-Identifier: MIT
// The program as it is wired for users, through the same wiring as the program entry, against a
// local site of made-up sellers: the buttons, the rows, the export and the end of the process.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "encoding/code_page.h"
#include "export/on_export_clicked.h"
#include "harvest/harvest_worker.h"
#include "harvest/tests/listing_site.h"
#include "harvest/tests/manual_worker_clock.h"
#include "shell/internal/main_window.h"
#include "shell/internal/program_entry.h"
#include "shell/internal/result_list_model.h"
#include "shell/tests/shell_test_suites.h"
#include "testsupport/advertisement_pages.h"
#include "testsupport/child_process.h"
#include "testsupport/contact_block.h"
#include "testsupport/listing_pages.h"
#include "testsupport/temporary_folder.h"
#include "testsupport/test_http_routes.h"
#include "testsupport/test_silent_listener.h"
#include "testsupport/xlrd_reader.h"
#include "tools/minified_pages/minified_pages.h"

using namespace std::chrono_literals;
using vorlane::MainWindow;
using vorlane::Text;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLinksPerPage = 3;
// A minified site's shape: one-line listings end in a footer of this many other links, one-line
// advertisements have this much markup after a second contact label.
constexpr int kFooterLinks = 3000;
constexpr std::size_t kMarkupAfterSecondLabel = 64 * 1024;
constexpr char kStart[] = "按钮_线程替换";
constexpr char kPause[] = "按钮_线程挂起";
constexpr char kResume[] = "按钮_线程恢复";
constexpr char kStop[] = "按钮_结束线程";
constexpr char kExport[] = "按钮_导出数据";
// How long the workers are given to fetch what they must not, once their wait has passed.
constexpr auto kNothingMore = 300ms;

// The made-up seller of link `link` on listing page `page`, in UTF-8.
std::string SellerName(int page, int link) {
  return "试车主" + std::to_string(page) + "号" + std::to_string(link);
}
std::string SellerPhone(int page, int link) {
  return std::to_string(13900000000LL + page * 100 + link);
}

std::string AdvertisementPage(int page, int link) {
  return vorlane::test::AdvertisementPage(
      vorlane::test::ContactBlock(SellerName(page, link), SellerPhone(page, link)));
}

std::string AdvertisementBase(const vorlane::test::TestHttpServer& server, int page) {
  return server.Url("/ad/" + std::to_string(page) + "-");
}

std::string ListingPage(const vorlane::test::TestHttpServer& server, int page) {
  std::vector<vorlane::test::ListingLink> links;
  for (int link = 0; link < kLinksPerPage; ++link) {
    links.push_back({vorlane::test::OneLineListingAddress(AdvertisementBase(server, page), link)});
  }
  return vorlane::test::ListingPage(links);
}

// How the site writes its pages: over many lines, or minified into one line, as many sites serve
// them (listings with a long footer of other links after the advertisements, advertisements with
// a shop's second contact label and a long description after it).
struct PageShapes {
  bool oneLineListings = false;
  bool oneLineAdvertisements = false;
};

// "/ad/<page>-<link>.html" as its two numbers.
std::optional<std::pair<int, int>> AdvertisementOf(const std::string& path) {
  int page = 0;
  int link = 0;
  if (std::sscanf(path.c_str(), "/ad/%d-%d.html", &page, &link) != 2) return std::nullopt;
  return std::pair{page, link};
}

// Listing pages of kLinksPerPage links each, and the advertisements they link to.
void ServeSellers(vorlane::test::TestHttpServer& server, PageShapes shapes = {}) {
  server.RoutePrefix(
      std::string(vorlane::test::kListingPath),
      [&server, shapes](const vorlane::test::ReceivedRequest& request) {
        const int page = static_cast<int>(vorlane::test::ListingPageOf(request).value_or(0));
        vorlane::test::TestResponse response;
        response.body = shapes.oneLineListings
                            ? vorlane::test::OneLineListing(AdvertisementBase(server, page),
                                                            kLinksPerPage, kFooterLinks)
                            : ListingPage(server, page);
        return response;
      });
  server.RoutePrefix("/ad/", [shapes](const vorlane::test::ReceivedRequest& request) {
    vorlane::test::TestResponse response;
    const auto ad = AdvertisementOf(request.Path());
    if (!ad) return response;
    response.body = shapes.oneLineAdvertisements
                        ? vorlane::test::OneLineAdvertisement(SellerName(ad->first, ad->second),
                                                              SellerPhone(ad->first, ad->second),
                                                              kMarkupAfterSecondLabel)
                        : AdvertisementPage(ad->first, ad->second);
    return response;
  });
}

// One line of 2 MiB with 50,000 anchors that no type marker follows: a backtracking search runs
// for minutes over it (regex_bench PageShape/OneLineAnchors/4MiB+50000WithoutMarker/BarePcre2Jit
// reaches its 10 s cap on twice the size), and no safe point comes meanwhile; the program's own
// search of that 4 MiB line takes some 20 ms (the case's RegexObject row).
std::string EndlessSearchPage() { return vorlane::test::OneLineOfAnchors(50000, 2 * 1024 * 1024); }

// Waits, handling the window's events, until `done` holds or `timeout` has passed.
template <typename Done>
bool WaitHandlingEvents(Done done, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    QTest::qWait(10);
  }
  return true;
}

// The window as the program wires it, pointed at a local site and a temporary run directory.
// The export shows nothing: it records what it would open. The workers' waits pass when the test
// moves their clock on.
class WiredWindow {
 public:
  WiredWindow(const std::string& listingBaseUrl, const std::string& runDirectory) {
    vorlane::ProgramSettings settings;
    settings.listingBaseUrl = listingBaseUrl;
    settings.runDirectory = runDirectory;
    settings.desktopOpener = [opened = opened_](const std::string& path) {
      opened->push_back(path);
      return true;
    };
    settings.workerClock = clock_;
    wiring_ = vorlane::WireProgram(window_, settings);
    window_.ShowCentred();
  }
  // Closing lets go of every worker waiting to add a row; the last owner of the collection
  // then stops and joins the workers (the local site answers at once).
  ~WiredWindow() {
    window_.close();
    wiring_.releaseSharedState();
  }

  void Click(const char* button) {
    auto* target = window_.findChild<QPushButton*>(QString::fromUtf8(button));
    QVERIFY(target != nullptr);
    QTest::mouseClick(target, Qt::LeftButton);
  }

  const vorlane::ResultList& Rows() { return window_.Results(); }
  const std::vector<std::string>& Opened() const { return *opened_; }

  // Whether all three workers are in their wait for the next listing page, with every row they
  // handed over in the list; the window handles its events meanwhile.
  bool WorkersWait() {
    return WaitHandlingEvents([&] { return clock_->PendingWaits() >= 3; }, 10s);
  }
  // Once all three workers wait, lets their wait pass.
  bool LetWaitPass() {
    if (!WorkersWait()) return false;
    clock_->Advance(vorlane::kListingPageWait);
    return true;
  }
  // Lets the time pass that the workers would wait for several pages.
  void LetTimePass() { clock_->Advance(3 * vorlane::kListingPageWait); }

 private:
  std::shared_ptr<vorlane::ManualWorkerClock> clock_ =
      std::make_shared<vorlane::ManualWorkerClock>();
  MainWindow window_;
  vorlane::ProgramWiring wiring_;
  std::shared_ptr<std::vector<std::string>> opened_ = std::make_shared<std::vector<std::string>>();
};

std::vector<std::vector<Text>> Snapshot(const vorlane::ResultList& list) {
  std::vector<std::vector<Text>> rows;
  for (int row = 0; row < list.RowCount(); ++row) {
    rows.push_back({list.CellText(row, 0), list.CellText(row, 1), list.CellText(row, 2)});
  }
  return rows;
}

// A child process whose standard input the test writes to.
class ChildProgram {
 public:
  explicit ChildProgram(const std::vector<std::string>& argv) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    pid_ = vorlane::SpawnChild(argv, vorlane::ChildOutput::kInherit, {}, ends[0]);
    close(ends[0]);
    input_ = ends[1];
  }
  ~ChildProgram() {
    if (pid_ > 0 && !exitStatus_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0) close(input_);
  }

  bool Started() const { return pid_ > 0; }
  bool Send(const std::string& line) {
    const std::string bytes = line + "\n";
    return write(input_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  // The exit status (-1 for a signal) once it has ended within `timeout`.
  std::optional<int> WaitForEnd(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!exitStatus_) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      } else if (Clock::now() >= deadline) {
        break;
      } else {
        std::this_thread::sleep_for(1ms);
      }
    }
    return exitStatus_;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  std::optional<int> exitStatus_;
};

}  // namespace

class WiredProgramTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void startGivesRowsNewestOnTop();
  void pausedTwiceResumedOnceStaysPausedUntilASecondResume();
  void stopEndsTheFetching();
  void exportWritesTheRowsForAnIndependentReader();
  void minifiedPagesGiveEveryAdvertisementItsRow_data();
  void minifiedPagesGiveEveryAdvertisementItsRow();
  void closingEndsTheProcessWithinASecond_data();
  void closingEndsTheProcessWithinASecond();

 private:
  std::string ListingBaseUrl() { return site_.Server().Url(vorlane::test::kListingTarget); }
  std::size_t Requests() { return site_.Server().RequestCount(); }
  // No request beyond `requests` comes within kNothingMore, with the window handling its events
  // meanwhile.
  bool NothingMoreFetched(std::size_t requests);
  void CheckRowsAreKnownSellersNewestOnTop(const std::vector<std::vector<Text>>& rows) const;

  vorlane::test::ListingSite site_;
  // A seller as the list shows it: the GBK cells of one row.
  struct Seller {
    int page;
    int link;
    Text phone;
  };
  std::map<Text, Seller> sellers_;  // by GBK name
  vorlane::test::TemporaryFolder runDirectory_{"vorlane-wired"};
};

void WiredProgramTest::initTestCase() {
  ServeSellers(site_.Server());
  QVERIFY(site_.Server().Start());
  QVERIFY(runDirectory_.Created());
  for (int page = 0; page < 1000; ++page) {
    for (int link = 0; link < kLinksPerPage; ++link) {
      sellers_[vorlane::Utf8ToAnsi(SellerName(page, link))] = {
          page, link, vorlane::Utf8ToAnsi(SellerPhone(page, link))};
    }
  }
}

bool WiredProgramTest::NothingMoreFetched(std::size_t requests) {
  return !WaitHandlingEvents([&] { return Requests() != requests; }, kNothingMore);
}

// Each row is a seller of the site, its name twice; a worker goes through its page's links in
// order, and each new row goes on top, so the links of one page read downwards in falling order.
void WiredProgramTest::CheckRowsAreKnownSellersNewestOnTop(
    const std::vector<std::vector<Text>>& rows) const {
  std::map<int, int> lastLinkOfPage;
  for (const std::vector<Text>& row : rows) {
    QCOMPARE(row[0], row[1]);
    const auto seller = sellers_.find(row[1]);
    QVERIFY2(seller != sellers_.end(), row[1].c_str());
    QCOMPARE(row[2], seller->second.phone);
    const auto last = lastLinkOfPage.find(seller->second.page);
    if (last != lastLinkOfPage.end()) QVERIFY(seller->second.link < last->second);
    lastLinkOfPage[seller->second.page] = seller->second.link;
  }
}

void WiredProgramTest::startGivesRowsNewestOnTop() {
  site_.Server().ClearRequests();
  WiredWindow program(ListingBaseUrl(), runDirectory_.Path());
  QCOMPARE(program.Rows().RowCount(), 0);
  program.Click(kStart);
  QVERIFY(program.LetWaitPass());
  QVERIFY2(WaitHandlingEvents([&] { return program.Rows().RowCount() >= 3 * kLinksPerPage; }, 10s),
           "Start gave no rows");
  std::vector<std::int64_t> first = site_.ListingPages();
  first.resize(3);
  std::sort(first.begin(), first.end());
  QCOMPARE(first, (std::vector<std::int64_t>{0, 1, 2}));
  CheckRowsAreKnownSellersNewestOnTop(Snapshot(program.Rows()));
}

void WiredProgramTest::pausedTwiceResumedOnceStaysPausedUntilASecondResume() {
  WiredWindow program(ListingBaseUrl(), runDirectory_.Path());
  program.Click(kStart);
  QVERIFY(program.LetWaitPass());
  QVERIFY(WaitHandlingEvents([&] { return program.Rows().RowCount() > 0; }, 10s));
  // No fetch is under way when the pause comes.
  QVERIFY(program.WorkersWait());

  program.Click(kPause);
  program.Click(kPause);
  program.Click(kResume);
  const std::size_t requestsPaused = Requests();
  const auto rowsPaused = Snapshot(program.Rows());
  program.LetTimePass();
  QVERIFY2(NothingMoreFetched(requestsPaused), "two pauses did not pause the workers");
  QCOMPARE(Requests(), requestsPaused);
  QCOMPARE(program.Rows().RowCount(), static_cast<int>(rowsPaused.size()));

  program.Click(kResume);
  QVERIFY2(
      WaitHandlingEvents(
          [&] { return program.Rows().RowCount() > static_cast<int>(rowsPaused.size()); }, 10s),
      "a second resume did not let the workers go on");
  // The new rows went on top; the earlier ones sit below them unchanged.
  const auto rowsNow = Snapshot(program.Rows());
  QVERIFY(std::equal(rowsPaused.rbegin(), rowsPaused.rend(), rowsNow.rbegin()));
  CheckRowsAreKnownSellersNewestOnTop(rowsNow);
}

void WiredProgramTest::stopEndsTheFetching() {
  WiredWindow program(ListingBaseUrl(), runDirectory_.Path());
  program.Click(kStart);
  QVERIFY(program.LetWaitPass());
  QVERIFY(WaitHandlingEvents([&] { return program.Rows().RowCount() > 0; }, 10s));
  QVERIFY(program.WorkersWait());

  program.Click(kStop);
  const std::size_t requestsStopped = Requests();
  const int rowsStopped = program.Rows().RowCount();
  program.LetTimePass();
  QVERIFY2(NothingMoreFetched(requestsStopped), "Stop did not end the fetching");
  program.Click(kPause);
  program.Click(kResume);
  program.LetTimePass();
  QVERIFY(NothingMoreFetched(requestsStopped));
  QCOMPARE(Requests(), requestsStopped);
  QCOMPARE(program.Rows().RowCount(), rowsStopped);
}

void WiredProgramTest::exportWritesTheRowsForAnIndependentReader() {
  vorlane::test::TemporaryFolder runDirectory("vorlane-wired-export");
  QVERIFY(runDirectory.Created());
  WiredWindow program(ListingBaseUrl(), runDirectory.Path());
  program.Click(kStart);
  QVERIFY(program.LetWaitPass());
  QVERIFY(WaitHandlingEvents([&] { return program.Rows().RowCount() >= 2 * kLinksPerPage; }, 10s));
  QVERIFY(program.WorkersWait());  // every row of their pages is in the list
  program.Click(kStop);
  const std::size_t requestsStopped = Requests();
  program.LetTimePass();
  QVERIFY(NothingMoreFetched(requestsStopped));

  program.Click(kExport);

  const std::string path = vorlane::ExportFilePath(runDirectory.Path());
  QCOMPARE(program.Opened(), std::vector<std::string>{path});
  const vorlane::test::WorkbookReading book = vorlane::test::ReadWithXlrd(path);
  QVERIFY2(book.ok, book.error.c_str());
  QCOMPARE(book.sheets.size(), std::size_t{1});
  const vorlane::test::ReadSheet& sheet = book.sheets[0];
  const vorlane::ResultList& list = program.Rows();
  QCOMPARE(sheet.rows, list.RowCount() + 1);
  QCOMPARE(QByteArray::fromStdString(sheet.At(0, 1)->value), QByteArray("联系人"));
  QCOMPARE(QByteArray::fromStdString(sheet.At(0, 2)->value), QByteArray("联系方式"));
  for (int row = 0; row < list.RowCount(); ++row) {
    for (int column = 0; column < 3; ++column) {
      const vorlane::test::ReadCell* cell = sheet.At(row + 1, column);
      QVERIFY(cell != nullptr);
      QCOMPARE(QString::fromStdString(cell->value),
               vorlane::DisplayTextFromGbk(list.CellText(row, column)));
    }
  }
}

void WiredProgramTest::minifiedPagesGiveEveryAdvertisementItsRow_data() {
  QTest::addColumn<bool>("oneLineListings");
  QTest::addColumn<bool>("oneLineAdvertisements");
  QTest::newRow("one-line listings with a long footer") << true << false;
  QTest::newRow("one-line advertisements with a second label") << false << true;
  QTest::newRow("a minified site") << true << true;
}

// Pages that a backtracking search finds hard for their shape, not their size: every
// advertisement of the first three listing pages still gives its row, with its contact.
void WiredProgramTest::minifiedPagesGiveEveryAdvertisementItsRow() {
  QFETCH(bool, oneLineListings);
  QFETCH(bool, oneLineAdvertisements);
  vorlane::test::ListingSite site;
  ServeSellers(site.Server(), {oneLineListings, oneLineAdvertisements});
  QVERIFY(site.Server().Start());
  WiredWindow program(site.Server().Url(vorlane::test::kListingTarget), runDirectory_.Path());
  program.Click(kStart);
  QVERIFY(program.LetWaitPass());

  // Each of the three workers takes one of the first three pages.
  const auto firstPagesDone = [&] {
    std::set<std::pair<int, int>> found;
    for (const std::vector<Text>& row : Snapshot(program.Rows())) {
      const auto seller = sellers_.find(row[1]);
      if (seller != sellers_.end() && seller->second.page < 3) {
        found.insert({seller->second.page, seller->second.link});
      }
    }
    return found.size() == 3 * kLinksPerPage;
  };
  if (!WaitHandlingEvents(firstPagesDone, 20s)) {
    const auto rows = Snapshot(program.Rows());
    const auto empty =
        std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row[2].empty(); });
    QFAIL(("after 20 s the list holds " + std::to_string(rows.size()) + " rows, " +
           std::to_string(empty) + " of them without a telephone; the " +
           std::to_string(3 * kLinksPerPage) +
           " sellers of the first three listing pages are not all there with their contacts")
              .c_str());
  }
  CheckRowsAreKnownSellersNewestOnTop(Snapshot(program.Rows()));
}

void WiredProgramTest::closingEndsTheProcessWithinASecond_data() {
  QTest::addColumn<QString>("listings");
  QTest::addColumn<bool>("pauseFirst");
  QTest::newRow("a fetch hangs on a silent server") << "silent" << false;
  QTest::newRow("a worker is deep in a long search") << "endless search" << false;
  QTest::newRow("the workers are paused") << "sellers" << true;
  QTest::newRow("the workers wait with their connections kept") << "sellers" << false;
  QTest::newRow("a fetch hangs on a kept connection") << "kept then silent" << false;
  QTest::newRow("a TLS handshake hangs") << "silent tls" << false;
}

// Run as its own process, since the end of the process is what is checked: Esc while the
// workers hang in a fetch or in a search, are paused or wait, and the process must be gone
// within a second.
void WiredProgramTest::closingEndsTheProcessWithinASecond() {
  QFETCH(QString, listings);
  QFETCH(bool, pauseFirst);
  vorlane::test::ListingSite site;
  const std::string listingPath(vorlane::test::kListingPath);
  if (listings == "silent") {
    site.Server().RawRoutePrefix(listingPath, vorlane::test::routes::Stalled());
  } else if (listings == "endless search") {
    site.Server().RoutePrefix(listingPath, vorlane::test::routes::Body(EndlessSearchPage()));
  } else {
    ServeSellers(site.Server());
  }
  // The advertisements go unanswered on the connections their listings left open.
  if (listings == "kept then silent") {
    site.Server().RawRoutePrefix("/ad/", vorlane::test::routes::Stalled());
  }
  QVERIFY(site.Server().Start());
  // Connections that take a TLS handshake and never answer it.
  vorlane::test::TestSilentListener silentTls;
  QVERIFY(silentTls.Start());
  const std::string listingUrl = listings == "silent tls"
                                     ? "https://127.0.0.1:" + std::to_string(silentTls.Port()) +
                                           std::string(vorlane::test::kListingTarget)
                                     : site.Server().Url(vorlane::test::kListingTarget);
  vorlane::test::TemporaryFolder runDirectory("vorlane-wired-end");
  ChildProgram program({WIRED_PROGRAM_CHILD, listingUrl, runDirectory.Path()});
  QVERIFY(program.Started());

  QVERIFY(program.Send(kStart));
  const bool asked = listings == "silent tls" ? silentTls.WaitForConnections(3, 15s)
                                              : site.WaitForListingRequests(3, 15s);
  QVERIFY2(asked, "the workers never asked for a listing page");
  if (pauseFirst) QVERIFY(program.Send(kPause));
  // Long enough for each worker to be in its fetch, past the transfer and in the search, or
  // through its few advertisements and back in its wait.
  std::this_thread::sleep_for(800ms);
  QVERIFY2(!program.WaitForEnd(0ms), "the program ended before it was closed");
  // A worker paused early may have made only its first request; the others have gone on.
  if (!pauseFirst && (listings == "sellers" || listings == "kept then silent")) {
    // Each worker's requests after its first went over the connection it left open.
    QVERIFY(site.Server().RequestCount() > site.Server().ConnectionCount());
  }

  QVERIFY(program.Send("Escape"));
  const auto closed = Clock::now();
  const std::optional<int> exitStatus = program.WaitForEnd(5s);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closed);
  QVERIFY2(exitStatus.has_value(), "the process outlived its window by more than 5 s");
  qInfo("%lld ms from Esc to the end of the process", static_cast<long long>(took.count()));
  QCOMPARE(*exitStatus, 0);
  QVERIFY2(took < 1s, (std::to_string(took.count()) + " ms from Esc to the end").c_str());
}

int RunWiredProgramTest(int argc, char** argv) {
  WiredProgramTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "wired_program_test.moc"
