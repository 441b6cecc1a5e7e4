// SPDX-License-Identifier: MIT
#include "harvest/collection_control.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "harvest/tests/listing_site.h"
#include "harvest/tests/manual_worker_clock.h"
#include "harvest/tests/patience.h"
#include "harvest/tests/recording_rows.h"
#include "testsupport/advertisement_pages.h"
#include "testsupport/contact_block.h"
#include "testsupport/listing_pages.h"
#include "testsupport/test_http_routes.h"
#include "web/http_lifecycle.h"

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using test::ListingPageOf;
using test::ListingSite;
using test::RecordingRows;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using Clock = std::chrono::steady_clock;

constexpr auto kShortWait = 20ms;
using test::kNothingMore;
using test::kPatience;

test::TestResponse EmptyListing() {
  test::TestResponse response;
  response.body = "<html></html>";
  return response;
}

bool WaitUntilFinished(const HandleList& handles, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  return std::all_of(handles.begin(), handles.end(), [deadline](const auto& handle) {
    return handle && handle->WaitUntilFinished(deadline);
  });
}

// Holds every worker that adds a row until the test opens the gate: work where no safe point
// comes, as a long search is. The gate lives apart, so that the rows themselves are owned by the
// workers alone.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  int held = 0;
  bool open = false;
  bool rowsGone = false;
};

class HoldingRows : public RowHandOver {
 public:
  explicit HoldingRows(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
  ~HoldingRows() override {
    std::lock_guard lock(gate_->mutex);
    gate_->rowsGone = true;
    gate_->changed.notify_all();
  }
  HoldingRows(const HoldingRows&) = delete;
  HoldingRows& operator=(const HoldingRows&) = delete;

  void AddRowAtTop(const Text& column0, const Text&, const Text&) override {
    std::unique_lock lock(gate_->mutex);
    ++gate_->held;
    gate_->changed.notify_all();
    gate_->changed.wait(lock, [this] { return gate_->open; });
    added_.push_back(column0);  // touches the rows after the hold, as a real list would
  }

 private:
  std::shared_ptr<Gate> gate_;
  std::vector<Text> added_;
};

// Records the nice value of the threads that add rows.
class PriorityRecordingRows : public RowHandOver {
 public:
  void AddRowAtTop(const Text&, const Text&, const Text&) override {
    const int niceness = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    std::lock_guard lock(mutex_);
    niceness_.push_back(niceness);
    added_.notify_all();
  }
  std::vector<int> Niceness() const {
    std::lock_guard lock(mutex_);
    return niceness_;
  }
  bool WaitForCount(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return added_.wait_for(lock, timeout, [&] { return niceness_.size() >= count; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable added_;
  std::vector<int> niceness_;
};

class CollectionControlTest : public ::testing::Test {
 protected:
  // Listing pages without links, so that every request is a listing request.
  void ServeEmptyListings() {
    site_.Server().Route(std::string(test::kListingPath),
                         [](const test::ReceivedRequest&) { return EmptyListing(); });
    ASSERT_TRUE(site_.Server().Start());
  }

  // Every listing page links to one advertisement without a contact block.
  void ServeOneLinkListings() {
    site_.Server().Route("/ad/1.html",
                         test::routes::Body(test::AdvertisementPage(test::kNoContactBlock)));
    site_.Server().Route(
        std::string(test::kListingPath),
        test::routes::Body(test::ListingPage({{site_.Server().Url("/ad/1.html")}})));
    ASSERT_TRUE(site_.Server().Start());
  }

  // The workers' settings, their waits on the test's clock.
  HarvestSettings Settings(std::chrono::milliseconds pageWait) const {
    return site_.Settings(pageWait, clock_);
  }

  // Lets the next wait of `workers` workers pass, once they are all in it; false when they never
  // wait.
  [[nodiscard]] bool LetWaitPass(std::size_t workers, std::chrono::milliseconds pageWait) {
    if (!clock_->WaitForPendingWaits(workers, kPatience)) return false;
    clock_->Advance(pageWait);
    return true;
  }

  ListingSite site_;
  std::shared_ptr<RecordingRows> rows_ = std::make_shared<RecordingRows>();
  std::shared_ptr<ManualWorkerClock> clock_ = std::make_shared<ManualWorkerClock>();
};

// Pages answer when the test releases them, and the clock moves on 150 ms between the releases,
// so the workers finish, and draw their next numbers, in a known order.
class ReleasedPages {
 public:
  test::Handler Route(ManualWorkerClock& clock) {
    return [this, &clock](const test::ReceivedRequest& request) {
      const std::int64_t page = ListingPageOf(request).value_or(-1);
      std::unique_lock lock(mutex_);
      arrival_[page] = clock.Now();
      // Answered in any case after a while, so that a failing test does not hang.
      released_.wait_for(lock, kPatience, [&] { return page >= 3 || pages_.count(page) != 0; });
      return EmptyListing();
    };
  }
  void Release(std::int64_t page) {
    std::lock_guard lock(mutex_);
    pages_.insert(page);
    released_.notify_all();
  }
  WorkerClock::TimePoint Arrival(std::int64_t page) {
    std::lock_guard lock(mutex_);
    return arrival_.at(page);
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::set<std::int64_t> pages_;
  std::map<std::int64_t, WorkerClock::TimePoint> arrival_;
};

TEST_F(CollectionControlTest, FirstPagesComeAfterTheWholeWaitAndLaterOnesInOrderOfHandOut) {
  ReleasedPages released;
  site_.Server().Route(std::string(test::kListingPath), released.Route(*clock_));
  ASSERT_TRUE(site_.Server().Start());
  CollectionControl control(rows_, Settings(kListingPageWait));
  const auto started = clock_->Now();
  control.OnStartClicked();

  ASSERT_TRUE(clock_->WaitForPendingWaits(3, kPatience));
  clock_->Advance(kListingPageWait - 1ms);
  EXPECT_EQ(clock_->PendingWaits(), 3u) << "a wait ended early";
  EXPECT_EQ(site_.Server().RequestCount(), 0u);
  clock_->Advance(1ms);
  ASSERT_TRUE(site_.WaitForListingRequests(3, kPatience));
  for (std::size_t page = 0; page < 3; ++page) {
    released.Release(static_cast<std::int64_t>(page));
    ASSERT_TRUE(clock_->WaitForPendingWaits(page + 1, kPatience));
    if (page < 2) clock_->Advance(150ms);
  }
  for (std::size_t count = 4; count <= 6; ++count) {
    clock_->Advance(count == 4 ? kListingPageWait - 300ms : 150ms);
    ASSERT_TRUE(site_.WaitForListingRequests(count, kPatience));
  }
  control.OnStopClicked();

  const auto requests = site_.ListingRequests();
  ASSERT_GE(requests.size(), 6u);
  EXPECT_THAT(std::vector<std::int64_t>({requests[0].page, requests[1].page, requests[2].page}),
              UnorderedElementsAre(0, 1, 2));
  for (std::int64_t page = 0; page < 3; ++page) {
    EXPECT_GE(released.Arrival(page) - started, kListingPageWait);
  }
  EXPECT_THAT(std::vector<std::int64_t>({requests[3].page, requests[4].page, requests[5].page}),
              ElementsAre(3, 4, 5));
}

TEST_F(CollectionControlTest, WorkersFinishingTogetherNeverDrawTheSamePage) {
  // Each listing request is held until all three workers have one, then all three are answered
  // at once, so that the workers reach the counter together.
  std::mutex mutex;
  std::condition_variable released;
  int waiting = 0;
  long round = 0;
  site_.Server().Route(std::string(test::kListingPath), [&](const test::ReceivedRequest&) {
    std::unique_lock lock(mutex);
    const long myRound = round;
    if (++waiting == 3) {
      waiting = 0;
      ++round;
      released.notify_all();
    } else {
      released.wait_for(lock, 200ms, [&] { return round != myRound; });
      if (round == myRound) --waiting;
    }
    return EmptyListing();
  });
  ASSERT_TRUE(site_.Server().Start());
  {
    CollectionControl control(rows_, Settings(0ms));
    control.OnStartClicked();
    ASSERT_TRUE(site_.WaitForListingRequests(150, 60s));
  }  // every worker ended and joined

  std::vector<std::int64_t> pages = site_.ListingPages();
  std::sort(pages.begin(), pages.end());
  ASSERT_GE(pages.size(), 150u);
  EXPECT_EQ(std::adjacent_find(pages.begin(), pages.end()), pages.end()) << "a page twice";
  EXPECT_GE(pages.front(), 0);
  // Only the numbers drawn by the last round, one per worker, may be left unfetched.
  EXPECT_LE(pages.back() + 1, static_cast<std::int64_t>(pages.size()) + 3) << "pages skipped";
}

TEST_F(CollectionControlTest, PausedTwiceResumedOnceStaysPaused) {
  ServeEmptyListings();
  CollectionControl control(rows_, Settings(kShortWait));
  control.OnStartClicked();
  ASSERT_TRUE(LetWaitPass(3, kShortWait));
  ASSERT_TRUE(site_.WaitForListingRequests(3, kPatience));
  // Every worker is back in its wait: no fetch is under way when the pause comes.
  ASSERT_TRUE(clock_->WaitForPendingWaits(3, kPatience));

  control.OnResumeClicked();  // nothing to resume: the count stays at 0
  control.OnPauseClicked();
  control.OnPauseClicked();
  control.OnResumeClicked();
  const std::size_t whilePaused = site_.Server().RequestCount();
  clock_->Advance(10 * kShortWait);
  EXPECT_FALSE(site_.WaitForListingRequests(whilePaused + 1, kNothingMore))
      << "the workers did not pause";
  EXPECT_EQ(site_.Server().RequestCount(), whilePaused);

  control.OnResumeClicked();
  EXPECT_TRUE(site_.WaitForListingRequests(whilePaused + 3, kPatience))
      << "the workers did not go on";
}

TEST_F(CollectionControlTest, StopEndsPausedWorkers) {
  ServeEmptyListings();
  CollectionControl control(rows_, Settings(kShortWait));
  control.OnStartClicked();
  ASSERT_TRUE(LetWaitPass(3, kShortWait));
  ASSERT_TRUE(site_.WaitForListingRequests(3, kPatience));
  ASSERT_TRUE(clock_->WaitForPendingWaits(3, kPatience));
  control.OnPauseClicked();
  clock_->Advance(kShortWait);  // the wait is over, the pause holds them
  const HandleList started = control.WorkerHandles();

  control.OnStopClicked();

  ASSERT_EQ(started.size(), 3u);
  EXPECT_TRUE(WaitUntilFinished(started, 2s));
  EXPECT_TRUE(control.WorkerHandles().empty());
}

TEST_F(CollectionControlTest, StopDuringTheWaitEndsTheWorkersWithoutAFetch) {
  ServeEmptyListings();
  CollectionControl control(rows_, Settings(10s));
  control.OnStartClicked();
  const HandleList started = control.WorkerHandles();
  ASSERT_TRUE(clock_->WaitForPendingWaits(3, kPatience));

  control.OnStopClicked();

  ASSERT_EQ(started.size(), 3u);
  EXPECT_TRUE(WaitUntilFinished(started, 2s)) << "a stop must end the wait at once";
  EXPECT_EQ(site_.Server().RequestCount(), 0u);
}

TEST_F(CollectionControlTest, PauseResumeAndStopBeforeStartDoNothing) {
  ServeEmptyListings();
  CollectionControl control(rows_, Settings(kShortWait));
  control.OnPauseClicked();
  control.OnResumeClicked();
  control.OnStopClicked();
  EXPECT_EQ(control.WorkerCount(), 0);
  EXPECT_TRUE(control.WorkerHandles().empty());

  control.OnStartClicked();
  ASSERT_TRUE(LetWaitPass(3, kShortWait));
  EXPECT_TRUE(site_.WaitForListingRequests(3, kPatience));
}

TEST_F(CollectionControlTest, StartStopStartFetchesTheFirstPagesAgain) {
  ServeEmptyListings();
  CollectionControl control(rows_, Settings(kShortWait));
  control.OnStartClicked();
  ASSERT_TRUE(LetWaitPass(3, kShortWait));
  ASSERT_TRUE(LetWaitPass(3, kShortWait));
  ASSERT_TRUE(site_.WaitForListingRequests(6, kPatience));
  const HandleList first = control.WorkerHandles();
  control.OnStopClicked();
  ASSERT_TRUE(WaitUntilFinished(first, 2s));
  site_.Server().ClearRequests();

  control.OnStartClicked();
  // One wait passes: each new worker fetches one page.
  ASSERT_TRUE(LetWaitPass(3, kShortWait));
  ASSERT_TRUE(site_.WaitForListingRequests(3, kPatience));
  const auto fetchedAgain = [&](std::int64_t page) {
    const auto pages = site_.ListingPages();
    return std::find(pages.begin(), pages.end(), page) != pages.end();
  };
  EXPECT_TRUE(fetchedAgain(0));
  EXPECT_TRUE(fetchedAgain(1));
  EXPECT_TRUE(fetchedAgain(2));
}

TEST_F(CollectionControlTest, StartTwiceRunsSixWorkersAndStopEndsOnlyTheFirstThree) {
  ServeEmptyListings();
  CollectionControl control(rows_, Settings(200ms));
  control.OnStartClicked();
  control.OnStartClicked();

  EXPECT_EQ(control.WorkerCount(), 3);
  const HandleList started = control.WorkerHandles();
  ASSERT_EQ(started.size(), 6u);
  ASSERT_TRUE(LetWaitPass(6, 200ms));
  ASSERT_TRUE(site_.WaitForListingRequests(6, kPatience));
  const auto pages = site_.ListingPages();
  // The counter went back to 3, so both sets begin with pages 0, 1 and 2.
  EXPECT_THAT(std::vector<std::int64_t>(pages.begin(), pages.begin() + 6),
              UnorderedElementsAre(0, 0, 1, 1, 2, 2));

  control.OnStopClicked();

  EXPECT_TRUE(control.WorkerHandles().empty());
  const HandleList firstSet(started.begin(), started.begin() + 3);
  const HandleList secondSet(started.begin() + 3, started.end());
  EXPECT_TRUE(WaitUntilFinished(firstSet, 2s));
  EXPECT_FALSE(std::any_of(secondSet.begin(), secondSet.end(),
                           [](const auto& handle) { return handle->HasFinished(); }));
  // The second set is no longer recorded and goes on fetching.
  const std::size_t afterStop = site_.ListingRequests().size();
  ASSERT_TRUE(LetWaitPass(3, 200ms));
  EXPECT_TRUE(site_.WaitForListingRequests(afterStop + 3, kPatience));
  control.OnStopClicked();  // acts on nothing now
  EXPECT_FALSE(std::any_of(secondSet.begin(), secondSet.end(),
                           [](const auto& handle) { return handle->HasFinished(); }));
}

// The end of the program: workers stopped but stuck in a fetch from a server that never
// answers, unrecorded ones, paused ones and waiting ones all end, within a second.
TEST_F(CollectionControlTest, EndAllWorkersEndsEveryWorkerWithinASecond) {
  const std::string advertisement =
      test::AdvertisementPage(test::ContactBlock("林先生", "13000000000"));
  site_.Server().Route("/ad/1.html", test::routes::Body(advertisement));
  const std::string listing = test::ListingPage({{site_.Server().Url("/ad/1.html")}});
  auto stalled = test::routes::Stalled();
  site_.Server().RawRoute(std::string(test::kListingPath), [stalled, listing](
                                                               const test::ReceivedRequest& request,
                                                               test::RawConnection& connection) {
    if (ListingPageOf(request) == 0) return stalled(request, connection);
    connection.Send(test::ResponseHead(200, {{"Content-Length", std::to_string(listing.size())}}) +
                    listing);
  });
  ASSERT_TRUE(site_.Server().Start());
  CollectionControl control(rows_, Settings(300ms));

  control.OnStartClicked();  // worker 1 of this set hangs on page 0
  ASSERT_TRUE(LetWaitPass(3, 300ms));
  ASSERT_TRUE(site_.WaitForListingRequests(1, kPatience));
  control.OnStartClicked();  // this set goes unrecorded, its worker 1 hangs too
  control.OnStopClicked();
  ASSERT_TRUE(clock_->WaitForPendingWaits(3, kPatience));
  control.OnStartClicked();  // recorded, then paused
  control.OnPauseClicked();
  ASSERT_TRUE(LetWaitPass(6, 300ms));
  ASSERT_TRUE(site_.WaitForListingRequests(4, kPatience));
  ASSERT_TRUE(rows_->WaitForCount(1, kPatience));
  // The unrecorded workers not hung are back in their wait.
  ASSERT_TRUE(clock_->WaitForPendingWaits(2, kPatience));

  const AbortLifter abortLifter;
  const auto started = Clock::now();
  const bool allEnded = control.EndAllWorkers(1s);
  const auto took = Clock::now() - started;

  EXPECT_TRUE(allEnded);
  EXPECT_LT(took, 1s);
  EXPECT_EQ(control.LiveThreadCount(), 0u);
  const std::size_t rowsAtEnd = rows_->Count();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(rows_->Count(), rowsAtEnd);
}

// A worker that reaches no safe point within the grace is let go rather than joined; the control
// can then go at once, while the worker still holds everything it uses until it ends.
TEST_F(CollectionControlTest, EndAllWorkersLetsGoAWorkerWithoutASafePointAfterTheGrace) {
  ServeOneLinkListings();
  auto gate = std::make_shared<Gate>();
  // Allocated apart from its count, so that a use after its end shows under AddressSanitizer.
  std::shared_ptr<HoldingRows> rows(new HoldingRows(gate));
  const std::weak_ptr<HoldingRows> rowsWatch = rows;
  auto control = std::make_unique<CollectionControl>(std::move(rows), Settings(kShortWait));
  control->OnStartClicked();
  const HandleList started = control->WorkerHandles();
  ASSERT_TRUE(LetWaitPass(3, kShortWait));
  {
    std::unique_lock lock(gate->mutex);
    ASSERT_TRUE(gate->changed.wait_for(lock, kPatience, [&] { return gate->held > 0; }));
  }

  // The gate opens once the control has gone; should anything wait for the held worker, it opens
  // after 2 s instead and the times show it.
  bool controlGone = false;
  std::thread opener([gate, &controlGone] {
    std::unique_lock lock(gate->mutex);
    gate->changed.wait_for(lock, 2s, [&] { return controlGone; });
    gate->open = true;
    gate->changed.notify_all();
  });
  auto begun = Clock::now();
  const AbortLifter abortLifter;
  const bool allEnded = control->EndAllWorkers(200ms);
  const auto endTook = Clock::now() - begun;
  EXPECT_FALSE(allEnded);
  EXPECT_GE(endTook, 200ms);
  EXPECT_LT(endTook, 1s);
  EXPECT_EQ(control->LiveThreadCount(), 0u);

  begun = Clock::now();
  control.reset();  // the worker let go keeps what it uses
  const auto goneTook = Clock::now() - begun;
  {
    std::lock_guard lock(gate->mutex);
    controlGone = true;
    gate->changed.notify_all();
  }
  opener.join();
  EXPECT_LT(goneTook, 500ms);
  EXPECT_TRUE(WaitUntilFinished(started, kPatience));
  {
    std::unique_lock lock(gate->mutex);
    EXPECT_TRUE(gate->changed.wait_for(lock, kPatience, [&] { return gate->rowsGone; }));
  }
  EXPECT_TRUE(rowsWatch.expired()) << "the last worker to end releases what it held";
}

// The window's thread must get the processor before workers busy with long pages.
TEST_F(CollectionControlTest, WorkersRunBelowTheProgramsPriority) {
  ServeOneLinkListings();
  auto rows = std::make_shared<PriorityRecordingRows>();
  {
    CollectionControl control(rows, Settings(kShortWait));
    control.OnStartClicked();
    ASSERT_TRUE(LetWaitPass(3, kShortWait));
    rows->WaitForCount(3, kPatience);
  }
  const int ours = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  const std::vector<int> niceness = rows->Niceness();
  ASSERT_GE(niceness.size(), 3u);
  for (int workerNiceness : niceness) {
    EXPECT_EQ(workerNiceness, std::min(ours + kWorkerNiceness, 19));
  }
}

}  // namespace
}  // namespace vorlane
