// SPDX-License-Identifier: MIT
#include "shell/internal/main_window.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "shell/internal/hyperlink_label.h"
#include "shell/tests/shell_test_suites.h"

using vorlane::MainWindow;

namespace {

// The GBK bytes of the two visible titles, to compare with ColumnTitle, which returns the model's
// stored Text rather than a decoded QString.
constexpr char kGbkContact[] = "\xC1\xAA\xCF\xB5\xC8\xCB";             // 联系人
constexpr char kGbkContactWay[] = "\xC1\xAA\xCF\xB5\xB7\xBD\xCA\xBD";  // 联系方式

}  // namespace

// init builds a new MainWindow before each test function and each data row, and cleanup destroys
// it, so inserted rows, handlers and focus never carry over.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { window_ = std::make_unique<MainWindow>(); }
  void cleanup() { window_.reset(); }

  void controlsSitWhereTheLayoutPutsThem_data();
  void controlsSitWhereTheLayoutPutsThem();
  void windowIsFixedWithCloseBoxOnly();
  void windowOpensCentredOnTheScreen();
  void listStartsEmptyWithItsColumns();
  void listLooksAndBehavesLikeAReportList();
  void listPaintsCellsAsTheStyleDoes();
  void listOnScreenKeepsUpWithRowsFromWorkers();
  void escapeClosesTheWindow_data();
  void escapeClosesTheWindow();
  void eachButtonRunsItsOwnHandler_data();
  void eachButtonRunsItsOwnHandler();
  void linkOpensItsTarget();
  void nonVisualComponentsAreChildrenThatHoldAnObject();

 private:
  // Searches only the window's direct children, so a control nested in another widget would come
  // back null and fail the test's null check.
  QWidget* Control(const QString& name) const {
    return window_->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
  }
  QTableView* List() const {
    return window_->findChild<QTableView*>(QStringLiteral("超级列表框1"));
  }
  // Needed by the tests that set focus, send keys or grab the screen, all of which depend on an
  // active window.
  void ShowActive() {
    window_->ShowCentred();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  }

  std::unique_ptr<MainWindow> window_;
};

// Geometry is relative to the window. The link is the one control that takes no focus, and the
// list the one control without text.
void MainWindowTest::controlsSitWhereTheLayoutPutsThem_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<bool>("takesFocus");
  QTest::newRow("list") << "超级列表框1" << QString() << QRect(0, 0, 320, 272) << true;
  QTest::newRow("start") << "按钮_线程替换"
                         << "开始采集" << QRect(342, 9, 88, 40) << true;
  QTest::newRow("pause") << "按钮_线程挂起"
                         << "暂停采集" << QRect(342, 50, 88, 40) << true;
  QTest::newRow("resume") << "按钮_线程恢复"
                          << "继续采集" << QRect(342, 91, 88, 40) << true;
  QTest::newRow("stop") << "按钮_结束线程"
                        << "结束采集" << QRect(342, 132, 88, 40) << true;
  QTest::newRow("export") << "按钮_导出数据"
                          << "导出数据" << QRect(342, 173, 88, 40) << true;
  QTest::newRow("link") << "超级链接框1"
                        << "加入QQ群提意见" << QRect(336, 232, 96, 32) << false;
}

// Text is checked only on buttons and labels; the last check makes sure a row that expects text
// names one of those types, so a control of another type cannot pass without its text being
// checked.
void MainWindowTest::controlsSitWhereTheLayoutPutsThem() {
  QFETCH(QString, name);
  QFETCH(QString, text);
  QFETCH(QRect, geometry);
  QFETCH(bool, takesFocus);
  window_->ShowCentred();
  QWidget* control = Control(name);
  QVERIFY(control != nullptr);
  QCOMPARE(control->geometry(), geometry);
  QVERIFY(control->isVisible());
  QVERIFY(control->isEnabled());
  QCOMPARE(control->focusPolicy() != Qt::NoFocus, takesFocus);
  if (auto* button = qobject_cast<QPushButton*>(control)) QCOMPARE(button->text(), text);
  if (auto* label = qobject_cast<QLabel*>(control)) QCOMPARE(label->text(), text);
  if (!text.isEmpty())
    QVERIFY(qobject_cast<QPushButton*>(control) || qobject_cast<QLabel*>(control));
}

// Equal minimum and maximum sizes fix the window at 445×285; only the close box and system menu
// are allowed among the title bar buttons.
void MainWindowTest::windowIsFixedWithCloseBoxOnly() {
  window_->ShowCentred();
  QCOMPARE(
      window_->windowTitle(),
      QStringLiteral("Vorlane车主信息采集软件 V0.1-Vorlane论坛【http://bbs.vorlane.example/】"));
  QCOMPARE(window_->size(), QSize(445, 285));
  QCOMPARE(window_->minimumSize(), QSize(445, 285));
  QCOMPARE(window_->maximumSize(), QSize(445, 285));
  const Qt::WindowFlags flags = window_->windowFlags();
  QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
  QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
  QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
  QVERIFY(!flags.testFlag(Qt::WindowStaysOnTopHint));
  const QPalette colours = window_->palette();
  QCOMPARE(colours.color(QPalette::Window), colours.color(QPalette::Button));
  QCOMPARE(window_->font(), QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

// The expected corner centres a 451×313 box with integer halving: on a 1920×1080 screen at the
// origin it is (734, 383).
void MainWindowTest::windowOpensCentredOnTheScreen() {
  window_->ShowCentred();
  const QRect screen = window_->screen()->geometry();
  QCOMPARE(window_->pos(), QPoint(screen.x() + (screen.width() - 451) / 2,
                                  screen.y() + (screen.height() - 313) / 2));
}

// Each column is checked from both sides: the view's header gives decoded titles, ResultList gives
// GBK bytes. Column 0 is hidden, reports width 0 and aligns left, while the two visible columns
// are centred.
void MainWindowTest::listStartsEmptyWithItsColumns() {
  window_->ShowCentred();
  QTableView* list = List();
  QVERIFY(list != nullptr);
  QAbstractItemModel* model = list->model();
  QCOMPARE(model->rowCount(), 0);
  QCOMPARE(window_->Results().RowCount(), 0);
  QCOMPARE(model->columnCount(), 3);
  QCOMPARE(window_->Results().ColumnCount(), 3);

  const QStringList titles{QString(), QStringLiteral("联系人"), QStringLiteral("联系方式")};
  const std::string gbkTitles[] = {"", kGbkContact, kGbkContactWay};
  const int widths[] = {0, 100, 150};
  const int alignments[] = {int(Qt::AlignLeft | Qt::AlignVCenter), int(Qt::AlignCenter),
                            int(Qt::AlignCenter)};
  for (int column = 0; column < 3; ++column) {
    QCOMPARE(model->headerData(column, Qt::Horizontal).toString(), titles[column]);
    QCOMPARE(window_->Results().ColumnTitle(column), gbkTitles[column]);
    QCOMPARE(list->columnWidth(column), widths[column]);
    QCOMPARE(model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
             alignments[column]);
  }
  QVERIFY(list->isColumnHidden(0));
  QVERIFY(!list->isColumnHidden(1));
  QVERIFY(!list->isColumnHidden(2));
  QVERIFY(list->horizontalHeader()->isVisible());
  QVERIFY(!list->verticalHeader()->isVisible());
}

void MainWindowTest::listLooksAndBehavesLikeAReportList() {
  ShowActive();
  QTableView* list = List();
  window_->Results().InsertRow(0);
  window_->Results().SetCellText(0, 1, "Zhang");
  QTRY_COMPARE(list->model()->rowCount(), 1);
  const QModelIndex cell = list->model()->index(0, 1);
  QCOMPARE(cell.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));

  QVERIFY(list->showGrid());
  QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
  QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectItems);
  QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
  QVERIFY(!list->isSortingEnabled());
  QVERIFY(!list->horizontalHeader()->sectionsClickable());
  QCOMPARE(list->frameShadow(), QFrame::Sunken);

  // Nothing is edited or selected by double clicks or clicks on the titles.
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
  // The double click opens no editor and leaves the text alone, yet it still selects exactly the
  // clicked cell.
  QVERIFY(list->indexWidget(cell) == nullptr);
  QCOMPARE(window_->Results().CellText(0, 1), std::string("Zhang"));
  QVERIFY(!(list->model()->flags(cell) & Qt::ItemIsEditable));
  QVERIFY(list->selectionModel()->isSelected(cell));
  QCOMPARE(list->selectionModel()->selectedIndexes().size(), 1);

  const QPalette colours = list->palette();
  QCOMPARE(colours.color(QPalette::Active, QPalette::Base), QColor(Qt::white));
  QCOMPARE(colours.color(QPalette::Active, QPalette::Text), QColor(Qt::black));
  QCOMPARE(colours.color(QPalette::Inactive, QPalette::Highlight), QColor(Qt::white));
  QCOMPARE(colours.color(QPalette::Inactive, QPalette::HighlightedText), QColor(Qt::black));
}

// The list lays cell texts out its own way for speed; the pixels must be the style's: short and
// elided texts, centred and left-aligned columns, selected cells with and without the focus.
void MainWindowTest::listPaintsCellsAsTheStyleDoes() {
  ShowActive();
  QTableView* list = List();
  vorlane::ResultList& results = window_->Results();
  std::string giant;
  // Every third row (rows 0, 3, … 18, seven in all) gets a name 2000 characters long, far wider
  // than its cell, so the delegate's cut path is painted next to short texts.
  for (int i = 0; i < 2000; ++i) giant += "\xCD\xF5";  // 王
  for (int row = 0; row < 20; ++row) {
    const std::string name =
        row % 3 == 0 ? giant : "\xCD\xF5\xCF\xC8\xC9\xFA" + std::to_string(row);
    results.InsertRow(0);
    results.SetCellText(0, 0, name);
    results.SetCellText(0, 1, name);
    results.SetCellText(0, 2, "1380013800" + std::to_string(row % 10));
  }
  // Column 0 is shown at 60 pixels so that the left-aligned column is also part of the comparison.
  list->setColumnHidden(0, false);
  list->setColumnWidth(0, 60);
  QTRY_COMPARE(list->model()->rowCount(), 20);
  list->setFocus();
  // One current cell and two further selected cells, all painted while the list has the focus.
  list->setCurrentIndex(list->model()->index(0, 1));
  list->selectionModel()->select(list->model()->index(2, 1), QItemSelectionModel::Select);
  list->selectionModel()->select(list->model()->index(3, 2), QItemSelectionModel::Select);
  QTRY_VERIFY(list->hasFocus());

  // The same list is grabbed twice, once with its own delegate and once with a plain
  // QStyledItemDelegate; equal images show that cutting the text changes no pixel.
  const QImage ours = list->grab().toImage();
  QStyledItemDelegate styleOnly;
  list->setItemDelegate(&styleOnly);
  const QImage style = list->grab().toImage();
  QCOMPARE(ours.size(), style.size());
  QVERIFY(ours == style);
}

// Rows arrive from a worker over many frames while the window paints only what changed; in the
// end the screen shows what a fresh paint of the whole list shows, its scroll bar included.
void MainWindowTest::listOnScreenKeepsUpWithRowsFromWorkers() {
  ShowActive();
  QTableView* list = List();
  // The worker adds rows only through this hand-over, never through the model, which is used only
  // from the window's thread.
  std::shared_ptr<vorlane::RowHandOver> rows = window_->RowHandOverForWorkers();
  constexpr int kRows = 300;
  std::atomic<bool> done{false};
  // The worker sleeps 5 ms after every tenth row so that the 300 rows arrive spread over many
  // frames instead of in one burst.
  std::thread worker([&] {
    for (int row = 0; row < kRows; ++row) {
      const std::string name = "\xCD\xF5" + std::to_string(row);  // 王
      rows->AddRowAtTop(name, name, "1380013" + std::to_string(row));
      if (row % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  worker.join();
  QTRY_COMPARE(list->model()->rowCount(), kRows);
  QTest::qWait(50);  // the last frame

  const QRect area = list->geometry();
  // The window is grabbed as the screen shows it and cropped to the list. Both images are
  // converted to RGB32, so a difference in pixel format alone cannot make them compare unequal.
  const QImage shown = window_->screen()
                           ->grabWindow(window_->winId())
                           .toImage()
                           .copy(area)
                           .convertToFormat(QImage::Format_RGB32);
  const QImage fresh = list->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QCOMPARE(shown.size(), fresh.size());
  QVERIFY(shown == fresh);
}

void MainWindowTest::escapeClosesTheWindow_data() {
  QTest::addColumn<QString>("focused");
  QTest::newRow("list") << "超级列表框1";
  QTest::newRow("first button") << "按钮_线程替换";
  QTest::newRow("export button") << "按钮_导出数据";
}

// Escape must close the window whichever control holds the focus; QTRY waits because both the
// focus change and the close arrive as events.
void MainWindowTest::escapeClosesTheWindow() {
  QFETCH(QString, focused);
  ShowActive();
  QWidget* control = Control(focused);
  QVERIFY(control != nullptr);
  control->setFocus();
  QTRY_VERIFY(control->hasFocus());
  QTest::keyClick(control, Qt::Key_Escape);
  QTRY_VERIFY(!window_->isVisible());
}

void MainWindowTest::eachButtonRunsItsOwnHandler_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("expected");
  QTest::newRow("start") << "按钮_线程替换"
                         << "start";
  QTest::newRow("pause") << "按钮_线程挂起"
                         << "pause";
  QTest::newRow("resume") << "按钮_线程恢复"
                          << "resume";
  QTest::newRow("stop") << "按钮_结束线程"
                        << "stop";
  QTest::newRow("export") << "按钮_导出数据"
                          << "export";
}

// Every handler records its own name, so a click that runs the wrong handler, or more than one,
// shows up in the comparison of the whole list.
void MainWindowTest::eachButtonRunsItsOwnHandler() {
  QFETCH(QString, button);
  QFETCH(QString, expected);
  QStringList calls;
  window_->SetButtonHandlers({[&] { calls << "start"; }, [&] { calls << "pause"; },
                              [&] { calls << "resume"; }, [&] { calls << "stop"; },
                              [&] { calls << "export"; }});
  window_->ShowCentred();
  auto* control = qobject_cast<QPushButton*>(Control(button));
  QVERIFY(control != nullptr);
  QTest::mouseClick(control, Qt::LeftButton);
  QCOMPARE(calls, QStringList{expected});
}

// The opener is replaced so that no browser starts. A right click must open nothing; a left click
// passes the link's address exactly once.
void MainWindowTest::linkOpensItsTarget() {
  window_->ShowCentred();
  auto* link = window_->findChild<vorlane::HyperlinkLabel*>(QStringLiteral("超级链接框1"));
  QVERIFY(link != nullptr);
  std::vector<std::string> opened;
  link->SetOpener([&](const std::string& address) { opened.push_back(address); });
  QTest::mouseClick(link, Qt::RightButton);
  QCOMPARE(opened.size(), std::size_t(0));
  QTest::mouseClick(link, Qt::LeftButton);
  QCOMPARE(opened.size(), std::size_t(1));
  QCOMPARE(opened[0], std::string("http://qq.vorlane.example/group"));
}

// Each named component is a QObject child of the window but not a widget. Attached<T> gives back
// the held object only when asked for the type it was attached as, and null for any other type or
// for a component with nothing attached.
void MainWindowTest::nonVisualComponentsAreChildrenThatHoldAnObject() {
  for (const QString& name : {QStringLiteral("Excel程序1"), QStringLiteral("Excel工作簿1"),
                              QStringLiteral("通用对话框1")}) {
    vorlane::NonVisualComponent* component = window_->Component(name);
    QVERIFY2(component != nullptr, qPrintable(name));
    QVERIFY(!component->isWidgetType());
    QCOMPARE(component->parent(), window_.get());
  }
  vorlane::NonVisualComponent* application = window_->Component(QStringLiteral("Excel程序1"));
  auto held = std::make_shared<std::string>("workbook engine");
  application->Attach(held);
  QCOMPARE(application->Attached<std::string>(), held.get());
  QVERIFY(application->Attached<int>() == nullptr);
  QVERIFY(window_->Component(QStringLiteral("Excel工作簿1"))->Attached<std::string>() == nullptr);
}

// Called by the shared test runner; returns QTest's result, zero when every test passed.
int RunMainWindowTest(int argc, char** argv) {
  MainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
