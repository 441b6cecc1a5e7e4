// SPDX-License-Identifier: MIT
// A long job on the window's thread offers the window a turn between each of its steps, as the
// export does between cells: every message waiting must go through, also while the job runs.
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "shell/internal/main_window.h"
#include "shell/tests/shell_test_suites.h"

using namespace std::chrono_literals;
using vorlane::MainWindow;

namespace {

using Clock = std::chrono::steady_clock;

// Runs a job of tiny steps, each followed by a turn for the window, until `done` says so or
// `patience` runs out; true when `done` ended it.
template <typename Done>
bool RunJobUntil(MainWindow& window, Done done, std::chrono::seconds patience = 10s) {
  const auto deadline = Clock::now() + patience;
  volatile unsigned step = 0;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    step = step + 1;  // the job's own work between turns
    window.ProcessPendingMessages();
  }
  return true;
}

}  // namespace

class PendingMessagesTest : public QObject {
  Q_OBJECT

 private slots:
  void everyWaitingMessageGoesThroughInOneTurn();
  void rowsAndClicksArrivingDuringTheJobGoThroughWhileItRuns();
};

void PendingMessagesTest::everyWaitingMessageGoesThroughInOneTurn() {
  MainWindow window;
  window.ShowCentred();
  QCoreApplication::processEvents();
  constexpr int kMessages = 50;
  int handled = 0;
  for (int i = 0; i < kMessages; ++i) {
    QMetaObject::invokeMethod(
        &window, [&handled] { ++handled; }, Qt::QueuedConnection);
  }
  QVERIFY(RunJobUntil(window, [&] { return handled > 0; }));
  QCOMPARE(handled, kMessages);
}

// A worker hands rows over one by one, each waiting until it is in, then the user's click on the
// Stop button waits in the queue: all of it is handled while the job is still running.
void PendingMessagesTest::rowsAndClicksArrivingDuringTheJobGoThroughWhileItRuns() {
  MainWindow window;
  std::atomic<bool> stopClicked{false};
  vorlane::ButtonHandlers handlers;
  handlers.onStop = [&stopClicked] { stopClicked = true; };
  window.SetButtonHandlers(std::move(handlers));
  window.ShowCentred();
  QCoreApplication::processEvents();
  auto* stopButton = window.findChild<QPushButton*>(QStringLiteral("按钮_结束线程"));
  QVERIFY(stopButton != nullptr);

  constexpr int kRows = 20;
  std::atomic<int> rowsReturned{0};
  std::thread worker([&rowsReturned, stopButton, rows = window.RowHandOverForWorkers()] {
    for (int i = 0; i < kRows; ++i) {
      rows->AddRowAtTop("name", "name", std::to_string(i));
      ++rowsReturned;
    }
    QMetaObject::invokeMethod(stopButton, &QPushButton::click, Qt::QueuedConnection);
  });
  const bool clickedWhileRunning = RunJobUntil(window, [&] { return stopClicked.load(); });
  window.CloseRowHandOver();  // lets the worker go should the job have given up
  worker.join();

  QVERIFY(clickedWhileRunning);
  QCOMPARE(rowsReturned.load(), kRows);
  QCOMPARE(window.Results().RowCount(), kRows);
  QCOMPARE(window.Results().CellText(0, 2), vorlane::Text("19"));
}

int RunPendingMessagesTest(int argc, char** argv) {
  PendingMessagesTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "pending_messages_test.moc"
