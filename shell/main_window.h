// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>
#include <memory>

#include "shell/button_handlers.h"
#include "shell/message_turn_pacer.h"
#include "common/result_list.h"

class QPushButton;

namespace vorlane {

class HyperlinkLabel;
class NonVisualComponent;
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
