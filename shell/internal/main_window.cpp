// SPDX-License-Identifier: MIT
#include "shell/internal/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include "shell/internal/accessible_widgets.h"
#include "shell/internal/desktop_identity.h"
#include "shell/internal/hyperlink_label.h"
#include "shell/internal/result_list_model.h"
#include "shell/internal/result_list_view.h"
#include "shell/internal/window_row_hand_over.h"

namespace vorlane {

// The name is what Component() looks the object up by; the window as parent owns it and deletes it
// with itself.
NonVisualComponent::NonVisualComponent(const QString& name, QObject* parent) : QObject(parent) {
  setObjectName(name);
}

// The counter starts at 0, so the first call reads the clock, and with lastTurnEnd_ long past that
// turn is due. After any read the next 7 calls only count down and return false; the 8th reads the
// clock again.
bool MessageTurnPacer::TurnDue() {
  if (turnsUntilClockRead_ > 0) {
    --turnsUntilClockRead_;
    return false;
  }
  // Reset before the clock is compared, so a turn that is not yet due still skips the clock for
  // the next 7 turns.
  turnsUntilClockRead_ = kTurnsPerClockRead - 1;
  return Clock::now() - lastTurnEnd_ >= kInterval;
}

void MessageTurnPacer::TurnTaken() {
  lastTurnEnd_ = Clock::now();
  // After a pass the clock is also left unread for the next 7 turns, and the interval counts from
  // the pass's end, not its start.
  turnsUntilClockRead_ = kTurnsPerClockRead - 1;
}

namespace {

// The buttons form one column right of the list (which ends at x 320); their tops step by 41 (9,
// 50, 91, 132, 173), leaving a 1-pixel gap, and the last ends at 213, above the link at 232.
constexpr int kButtonLeft = 342;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 40;

QString Caption() {
  return QStringLiteral("Vorlane车主信息采集软件 V0.1-Vorlane论坛【") +
         QString::fromLatin1(MainWindow::kForumAddress) + QStringLiteral("】");
}

// Calling an empty std::function would throw std::bad_function_call, so a button with no handler
// set does nothing.
void Run(const std::function<void()>& handler) {
  if (handler) handler();
}

}  // namespace

// Order matters: the buttons must exist before BindButtons connects them, and model_ before the
// hand-over is built on it.
MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
  InstallAccessibleWidgets();
  SetUpFrame();
  CreateControls();
  CreateComponents();
  BindButtons();
  BindEscape();
  handOver_ = WindowRowHandOver::Create(*model_);
}

// Releases waiting workers even when the window is destroyed without a close event.
MainWindow::~MainWindow() { CloseRowHandOver(); }

// Fixed size with a close box only; the dialog colour and the desktop's GUI font; the icon the
// desktop's menu shows for the program.
void MainWindow::SetUpFrame() {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowTitle(Caption());
  setWindowIcon(ProgramIcon());
  setFixedSize(kClientWidth, kClientHeight);
  setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  QPalette colours = palette();
  // The window background takes the button colour in each state, and autofill makes that colour
  // actually painted.
  for (const QPalette::ColorGroup group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    colours.setColor(group, QPalette::Window, colours.color(group, QPalette::Button));
  }
  setPalette(colours);
  setAutoFillBackground(true);
}

void MainWindow::CreateControls() {
  // Parented to the window, so the model lives exactly as long as it.
  model_ = new ResultListModel(this);
  list_ = new ResultListView(model_, this);
  list_->setObjectName(QStringLiteral("超级列表框1"));
  // The list shows no text of its own; a screen reader names it by what it holds.
  list_->setAccessibleName(QStringLiteral("采集结果"));
  list_->setGeometry(0, 0, 320, 272);

  startButton_ = AddButton(QStringLiteral("按钮_线程替换"), QStringLiteral("开始采集"), 9);
  pauseButton_ = AddButton(QStringLiteral("按钮_线程挂起"), QStringLiteral("暂停采集"), 50);
  resumeButton_ = AddButton(QStringLiteral("按钮_线程恢复"), QStringLiteral("继续采集"), 91);
  stopButton_ = AddButton(QStringLiteral("按钮_结束线程"), QStringLiteral("结束采集"), 132);
  exportButton_ = AddButton(QStringLiteral("按钮_导出数据"), QStringLiteral("导出数据"), 173);

  feedbackLink_ = new HyperlinkLabel(QStringLiteral("加入QQ群提意见"), kFeedbackAddress, this);
  feedbackLink_->setObjectName(QStringLiteral("超级链接框1"));
  feedbackLink_->setGeometry(336, 232, 96, 32);
}

QPushButton* MainWindow::AddButton(const QString& name, const QString& text, int top) {
  auto* button = new QPushButton(text, this);
  button->setObjectName(name);
  button->setGeometry(kButtonLeft, top, kButtonWidth, kButtonHeight);
  button->setAutoDefault(false);
  return button;
}

void MainWindow::CreateComponents() {
  new NonVisualComponent(QStringLiteral("Excel程序1"), this);
  new NonVisualComponent(QStringLiteral("Excel工作簿1"), this);
  new NonVisualComponent(QStringLiteral("通用对话框1"), this);
}

// The handlers are looked up at click time, so they can be set after the window is built.
void MainWindow::BindButtons() {
  connect(startButton_, &QPushButton::clicked, this, [this] { Run(handlers_.onStart); });
  connect(pauseButton_, &QPushButton::clicked, this, [this] { Run(handlers_.onPause); });
  connect(resumeButton_, &QPushButton::clicked, this, [this] { Run(handlers_.onResume); });
  connect(stopButton_, &QPushButton::clicked, this, [this] { Run(handlers_.onStop); });
  connect(exportButton_, &QPushButton::clicked, this, [this] { Run(handlers_.onExport); });
}

// Esc closes the window from whichever control has the focus, like the close box.
void MainWindow::BindEscape() {
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // Active while any widget inside this window has the focus, not only the window itself.
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void MainWindow::SetButtonHandlers(ButtonHandlers handlers) { handlers_ = std::move(handlers); }

// Example: on a 1920×1080 screen at 0,0 the window moves to ((1920 − 451) / 2, (1080 − 313) / 2) =
// (734, 383). With no screen it is shown wherever it is.
void MainWindow::ShowCentred() {
  const QScreen* screen = this->screen();
  if (screen != nullptr) {
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - kOuterWidth) / 2,
         area.y() + (area.height() - kOuterHeight) / 2);
  }
  show();
}

ResultList& MainWindow::Results() { return *model_; }

// Shared, so workers keep the hand-over alive after the window is deleted.
std::shared_ptr<RowHandOver> MainWindow::RowHandOverForWorkers() const { return handOver_; }

void MainWindow::CloseRowHandOver() {
  // Set first, so ProcessPendingMessages reports false from now on.
  closed_ = true;
  handOver_->Close();
}

bool MainWindow::ProcessPendingMessages() {
  if (!closed_ && messageTurns_.TurnDue()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    messageTurns_.TurnTaken();
  }
  // Read after the event pass, so a close handled during it already returns false here.
  return !closed_;
}

NonVisualComponent* MainWindow::Component(const QString& name) const {
  // Only direct children are searched, so a name CreateComponents did not make gives null.
  return findChild<NonVisualComponent*>(name, Qt::FindDirectChildrenOnly);
}

// Once the window is closed no row may be added any more, and no worker may be kept waiting.
void MainWindow::closeEvent(QCloseEvent* event) {
  CloseRowHandOver();
  QWidget::closeEvent(event);
}

}  // namespace vorlane
