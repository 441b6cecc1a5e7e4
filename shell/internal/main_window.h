// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QWidget>
#include <any>
#include <chrono>
#include <functional>
#include <memory>

#include "common/result_list.h"

class QPushButton;

namespace vorlane {

// What the five buttons of the main window do when clicked; an empty handler does nothing.
struct ButtonHandlers {
  std::function<void()> onStart;   // 按钮_线程替换
  std::function<void()> onPause;   // 按钮_线程挂起
  std::function<void()> onResume;  // 按钮_线程恢复
  std::function<void()> onStop;    // 按钮_结束线程
  std::function<void()> onExport;  // 按钮_导出数据
};

// A component of the window without a window of its own (`Excel程序1`, `Excel工作簿1`,
// `通用对话框1`): a named child of the window that can hold the object doing its work, so that
// the object lives exactly as long as the window.
class NonVisualComponent final : public QObject {
  Q_OBJECT

 public:
  NonVisualComponent(const QString& name, QObject* parent);

  template <typename T>
  void Attach(std::shared_ptr<T> object) {
    attached_ = std::move(object);
  }

  // The attached object, or null when none of that type is attached.
  template <typename T>
  T* Attached() const {
    const auto* object = std::any_cast<std::shared_ptr<T>>(&attached_);
    return object != nullptr ? object->get() : nullptr;
  }

 private:
  std::any attached_;
};

// Decides when a long job on the window's thread, which offers the window a turn between each of
// its small steps, really lets the event loop run. An event-loop pass that finds nothing costs
// more than a step (it polls the window system, the posted events and the timers every time), so
// a pass is made once kInterval of the job's own time has gone by since the last one ended. A
// waiting message is then handled at most kInterval plus a few steps after it arrived
// (export_window_bench BM_ExportThroughWindowWhileMessagesArrive): about as soon as an idle
// window's thread wakes up to handle one (tens of microseconds: shell_program_bench
// BM_WindowEventLatencyIdle), while the passes cost the job a few percent at most
// (export_window_bench BM_ExportThroughWindow beside export_bench BM_ExportToXls, whose turns
// cost nothing). The clock is read only every kTurnsPerClockRead turns, so that reading it stays
// a small part of a step.
class MessageTurnPacer {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::chrono::microseconds kInterval{25};
  static constexpr int kTurnsPerClockRead = 8;

  // True when this turn should run the event loop.
  bool TurnDue();
  // Called after the event loop has run: the job gets its next interval from now.
  void TurnTaken();

 private:
  Clock::time_point lastTurnEnd_{};  // long past: the first turn is due
  int turnsUntilClockRead_ = 0;
};

class HyperlinkLabel;
class ResultListModel;
class ResultListView;
class WindowRowHandOver;

// The program's only window: the result list, the five buttons and the feedback link, at fixed
// places in a window that cannot be resized.
class MainWindow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 445;
  static constexpr int kClientHeight = 285;
  // The size with a classic frame and title bar, which the centring is reckoned from.
  static constexpr int kOuterWidth = 451;
  static constexpr int kOuterHeight = 313;
  static constexpr const char* kForumAddress = "http://bbs.vorlane.example/";
  static constexpr const char* kFeedbackAddress = "http://qq.vorlane.example/group";

  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  void SetButtonHandlers(ButtonHandlers handlers);

  // Places the window in the middle of its screen and shows it.
  void ShowCentred();

  // The result list, for the window's thread (the export).
  ResultList& Results();

  // How workers add rows; it stays valid after the window has gone.
  std::shared_ptr<RowHandOver> RowHandOverForWorkers() const;

  // Lets go of every worker waiting to add a row; later rows are dropped. Runs when the window
  // closes; safe to call again.
  void CloseRowHandOver();

  // Handles the events already waiting, without waiting for new ones, when the pacer says a
  // turn is due: a long job may call it between each of its steps at next to no cost. False once
  // the window has been closed, so that a long job on the window's thread can stop early.
  bool ProcessPendingMessages();

  // The non-visual components, by name: `Excel程序1`, `Excel工作簿1`, `通用对话框1`.
  NonVisualComponent* Component(const QString& name) const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void SetUpFrame();
  void CreateControls();
  void CreateComponents();
  void BindButtons();
  void BindEscape();
  QPushButton* AddButton(const QString& name, const QString& text, int top);

  ButtonHandlers handlers_;
  ResultListModel* model_ = nullptr;
  ResultListView* list_ = nullptr;
  QPushButton* startButton_ = nullptr;
  QPushButton* pauseButton_ = nullptr;
  QPushButton* resumeButton_ = nullptr;
  QPushButton* stopButton_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  HyperlinkLabel* feedbackLink_ = nullptr;
  std::shared_ptr<WindowRowHandOver> handOver_;
  MessageTurnPacer messageTurns_;
  bool closed_ = false;
};

}  // namespace vorlane
