// SPDX-License-Identifier: MIT
#include <QTableView>
#include <QTest>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <thread>

#include "shell/internal/main_window.h"
#include "shell/tests/shell_test_suites.h"

using namespace std::chrono_literals;
using vorlane::MainWindow;
using vorlane::RowHandOver;
using vorlane::Text;

namespace {

constexpr int kWorkers = 3;
constexpr int kRowsPerWorker = 300;

Text Name(int worker, int row) {
  return Text("w").append(std::to_string(worker)).append("-").append(std::to_string(row));
}
Text Phone(int worker, int row) { return "tel" + std::to_string(worker * 100000 + row); }

// Runs one hand-over on a thread of its own; tells whether it returned within `patience`.
bool HandOverReturns(std::shared_ptr<RowHandOver> handOver, std::chrono::milliseconds patience,
                     std::function<void()> whileWaiting = {}) {
  auto returned = std::make_shared<std::promise<void>>();
  std::future<void> done = returned->get_future();
  std::thread worker([handOver, returned] {
    handOver->AddRowAtTop("late", "late", "000");
    returned->set_value();
  });
  if (whileWaiting) whileWaiting();
  if (done.wait_for(patience) != std::future_status::ready) {
    worker.detach();  // stuck for good: the failure is reported, the test program goes on
    return false;
  }
  worker.join();
  return true;
}

}  // namespace

class WindowRowHandOverTest : public QObject {
  Q_OBJECT

 private slots:
  void threeWorkersAtOnceNeverMixRows();
  void rowIsInTheListWhenTheWorkerGoesOn();
  void windowThreadAddsDirectly();
  void afterTheWindowClosedNothingIsAdded();
  void workerWaitingWhenTheWindowClosesIsLetGo();
  void handOverOutlivesTheWindow();
};

void WindowRowHandOverTest::threeWorkersAtOnceNeverMixRows() {
  MainWindow window;
  window.ShowCentred();
  std::shared_ptr<RowHandOver> handOver = window.RowHandOverForWorkers();
  std::vector<std::thread> workers;
  for (int worker = 0; worker < kWorkers; ++worker) {
    workers.emplace_back([handOver, worker] {
      for (int row = 0; row < kRowsPerWorker; ++row) {
        handOver->AddRowAtTop(Name(worker, row), Name(worker, row), Phone(worker, row));
      }
    });
  }
  QTRY_COMPARE_WITH_TIMEOUT(window.Results().RowCount(), kWorkers * kRowsPerWorker, 30000);
  for (std::thread& worker : workers) worker.join();

  // From the bottom up, each worker's rows come in the order it sent them, each one whole.
  std::map<int, int> nextRow;
  const vorlane::ResultList& list = window.Results();
  for (int row = list.RowCount() - 1; row >= 0; --row) {
    const Text name = list.CellText(row, 1);
    QCOMPARE(list.CellText(row, 0), name);
    const int worker = std::stoi(name.substr(1, name.find('-') - 1));
    const int sent = std::stoi(name.substr(name.find('-') + 1));
    QCOMPARE(sent, nextRow[worker]++);
    QCOMPARE(name, Name(worker, sent));
    QCOMPARE(list.CellText(row, 2), Phone(worker, sent));
  }
  QCOMPARE(int(nextRow.size()), kWorkers);
  for (const auto& [worker, count] : nextRow) QCOMPARE(count, kRowsPerWorker);

  // The view catches up with every row, showing them in the same order.
  auto* view = window.findChild<QTableView*>(QStringLiteral("超级列表框1"));
  QVERIFY(view != nullptr);
  QTRY_COMPARE(view->model()->rowCount(), kWorkers * kRowsPerWorker);
  for (const int row : {0, kWorkers * kRowsPerWorker - 1}) {
    QCOMPARE(view->model()->index(row, 2).data().toString().toStdString(), list.CellText(row, 2));
  }
}

// Once the worker's hand-over has returned, the result-list operations find its row, whole,
// whether or not the view has been told of it yet.
void WindowRowHandOverTest::rowIsInTheListWhenTheWorkerGoesOn() {
  MainWindow window;
  window.ShowCentred();
  const Text giant(400'000, 'n');
  std::promise<void> handedOver;
  std::future<void> returned = handedOver.get_future();
  std::thread worker([handOver = window.RowHandOverForWorkers(), &giant, &handedOver] {
    handOver->AddRowAtTop(giant, giant, "13800138000");
    handedOver.set_value();
  });
  while (returned.wait_for(0ms) != std::future_status::ready) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  worker.join();
  QCOMPARE(window.Results().RowCount(), 1);
  QCOMPARE(window.Results().CellText(0, 0).size(), giant.size());
  QCOMPARE(window.Results().CellText(0, 1), giant);
  QCOMPARE(window.Results().CellText(0, 2), Text("13800138000"));
}

void WindowRowHandOverTest::windowThreadAddsDirectly() {
  MainWindow window;
  window.RowHandOverForWorkers()->AddRowAtTop("a", "a", "1");
  window.RowHandOverForWorkers()->AddRowAtTop("b", "b", "2");
  QCOMPARE(window.Results().RowCount(), 2);
  QCOMPARE(window.Results().CellText(0, 2), Text("2"));
  QCOMPARE(window.Results().CellText(1, 2), Text("1"));
}

void WindowRowHandOverTest::afterTheWindowClosedNothingIsAdded() {
  MainWindow window;
  window.ShowCentred();
  window.close();
  QVERIFY(HandOverReturns(window.RowHandOverForWorkers(), 5s));
  window.RowHandOverForWorkers()->AddRowAtTop("main", "main", "1");
  QCoreApplication::processEvents();
  QCOMPARE(window.Results().RowCount(), 0);
  QVERIFY(!window.ProcessPendingMessages());
}

// The window's thread does not handle events while the worker waits, as when it is busy joining
// workers at program end; closing the window must still let the worker go.
void WindowRowHandOverTest::workerWaitingWhenTheWindowClosesIsLetGo() {
  MainWindow window;
  window.ShowCentred();
  QVERIFY(HandOverReturns(window.RowHandOverForWorkers(), 5s, [&] {
    std::this_thread::sleep_for(100ms);
    window.close();
  }));
  QCoreApplication::processEvents();
  QCOMPARE(window.Results().RowCount(), 0);
}

void WindowRowHandOverTest::handOverOutlivesTheWindow() {
  std::shared_ptr<RowHandOver> handOver;
  {
    MainWindow window;
    handOver = window.RowHandOverForWorkers();
  }
  QVERIFY(HandOverReturns(handOver, 5s));
  QCoreApplication::processEvents();
}

int RunWindowRowHandOverTest(int argc, char** argv) {
  WindowRowHandOverTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_row_hand_over_test.moc"
