// SPDX-License-Identifier: MIT
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleTableInterface>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "shell/internal/hyperlink_label.h"
#include "shell/internal/main_window.h"
#include "shell/tests/shell_test_suites.h"

using vorlane::MainWindow;

namespace {

// Double-byte names written into the list. Later the test expects them back as decoded Unicode in
// the accessible cells.
constexpr char kGbkZhang[] = "\xD5\xC5\xC8\xFD";  // 张三
constexpr char kGbkLi[] = "\xC0\xEE\xCB\xC4";     // 李四

// The name a screen reader announces for the element.
QString Name(const QAccessibleInterface* element) { return element->text(QAccessible::Name); }

}  // namespace

// What a screen reader learns of the window, read through Qt's accessibility interface under the
// offscreen platform.
class WindowAccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls init before each test function and cleanup after it, so each test gets a fresh,
  // shown window.
  void init() {
    window_ = std::make_unique<MainWindow>();
    window_->ShowCentred();
  }
  void cleanup() { window_.reset(); }

  void controlsHaveTheirNameAndRole_data();
  void controlsHaveTheirNameAndRole();
  void everyControlOfTheWindowIsNamed();
  void listReadsAsItsColumnTitlesAndCells();
  void linkIsALinkThatOpensItsTarget();

 private:
  // Searches only the window's direct children by object name. Returns null when none matches,
  // otherwise Qt's accessible interface for the control.
  QAccessibleInterface* Accessible(const QString& objectName) const {
    QWidget* control = window_->findChild<QWidget*>(objectName, Qt::FindDirectChildrenOnly);
    return control != nullptr ? QAccessible::queryAccessibleInterface(control) : nullptr;
  }

  std::unique_ptr<MainWindow> window_;
};

void WindowAccessibilityTest::controlsHaveTheirNameAndRole_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<int>("role");
  QTest::addColumn<QString>("name");
  // Pairs each button's object name with its caption. The caption is both the data row's name and
  // the accessible name expected.
  const std::pair<const char*, const char*> buttons[] = {{"按钮_线程替换", "开始采集"},
                                                         {"按钮_线程挂起", "暂停采集"},
                                                         {"按钮_线程恢复", "继续采集"},
                                                         {"按钮_结束线程", "结束采集"},
                                                         {"按钮_导出数据", "导出数据"}};
  for (const auto& [control, caption] : buttons) {
    QTest::newRow(caption) << QString::fromUtf8(control) << int(QAccessible::Button)
                           << QString::fromUtf8(caption);
  }
  // The result list reads as a table and the link as a link, each with a name of its own.
  QTest::newRow("list") << "超级列表框1" << int(QAccessible::Table) << "采集结果";
  QTest::newRow("link") << "超级链接框1" << int(QAccessible::Link) << "加入QQ群提意见";
}

void WindowAccessibilityTest::controlsHaveTheirNameAndRole() {
  QFETCH(QString, control);
  QFETCH(int, role);
  QFETCH(QString, name);
  QAccessibleInterface* element = Accessible(control);
  // isValid is checked in the same step, so a null element stops the test before it is used.
  QVERIFY(element != nullptr && element->isValid());
  QCOMPARE(int(element->role()), role);
  QCOMPARE(Name(element), name);
  // Once the window is shown, each control must also be visible and enabled.
  QVERIFY(!element->state().invisible);
  QVERIFY(!element->state().disabled);
}

// Walking the window as a screen reader does finds every control, each with a name and a role a
// reader can announce: a control added without one fails here.
void WindowAccessibilityTest::everyControlOfTheWindowIsNamed() {
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(window_.get());
  QVERIFY(window != nullptr);
  QCOMPARE(window->role(), QAccessible::Window);
  // startsWith allows the title to go on past its start.
  QVERIFY(Name(window).startsWith(QStringLiteral("Vorlane车主信息采集软件")));
  QSet<QString> names;
  for (int child = 0; child < window->childCount(); ++child) {
    QAccessibleInterface* control = window->child(child);
    QVERIFY(control != nullptr);
    // On failure the message gives the object name of the unnamed control.
    QVERIFY2(!Name(control).isEmpty(), qPrintable(control->object()->objectName()));
    // NoRole and Client tell a reader nothing about what kind of control this is.
    QVERIFY(control->role() != QAccessible::NoRole && control->role() != QAccessible::Client);
    // Each control must be a direct child of the window in the accessibility tree as well.
    QCOMPARE(control->parent(), window);
    names.insert(Name(control));
  }
  const QSet<QString> expected{"采集结果", "开始采集", "暂停采集",      "继续采集",
                               "结束采集", "导出数据", "加入QQ群提意见"};
  // The set must equal exactly these seven names, so a missing, extra or repeated name fails.
  QCOMPARE(names, expected);
}

// The titles are the header's cells, and every cell reads as the text the list shows, the newest
// row first. The header cells are read as a screen reader walks the list, as its children: the
// ones a cell hands out are never freed by this Qt.
void WindowAccessibilityTest::listReadsAsItsColumnTitlesAndCells() {
  vorlane::ResultList& results = window_->Results();
  for (const char* name : {kGbkZhang, kGbkLi}) {
    // Each row goes in at the top, so the second name added ends up in row 0.
    const int row = results.InsertRow(0);
    results.SetCellText(row, 0, name);
    results.SetCellText(row, 1, name);
    // Compares pointers, which works because `name` comes from the same two arrays. The second
    // name gets a phone ending in 2, the first one ending in 1.
    results.SetCellText(row, 2, std::string("1380013800") + (name == kGbkLi ? "2" : "1"));
  }
  auto* view = window_->findChild<QTableView*>(QStringLiteral("超级列表框1"));
  // The view learns of the rows only once events run. This waits for that before anything is read
  // through accessibility.
  QTRY_COMPARE(view->model()->rowCount(), 2);

  QAccessibleInterface* list = Accessible(QStringLiteral("超级列表框1"));
  QAccessibleTableInterface* table = list->tableInterface();
  QVERIFY(table != nullptr);
  QCOMPARE(table->rowCount(), 2);
  QCOMPARE(table->columnCount(), 3);
  // Column 0 has no title, as the list of header titles below also shows.
  QCOMPARE(table->columnDescription(1), QStringLiteral("联系人"));
  QCOMPARE(table->columnDescription(2), QStringLiteral("联系方式"));

  QStringList titles;
  for (int child = 0; child < list->childCount(); ++child) {
    const QAccessibleInterface* element = list->child(child);
    // Only the header cells are kept from the list's children.
    if (element->role() == QAccessible::ColumnHeader) titles << Name(element);
  }
  QCOMPARE(titles, (QStringList{QString(), QStringLiteral("联系人"), QStringLiteral("联系方式")}));

  struct Cell {
    int row;
    int column;
    const char* text;
  };
  for (const Cell& expected : {Cell{0, 1, "李四"}, Cell{0, 2, "13800138002"}, Cell{1, 1, "张三"},
                               Cell{1, 2, "13800138001"}}) {
    // Rows and columns here are the view's. tableCellInterface must report the same place back.
    QAccessibleInterface* cell = table->cellAt(expected.row, expected.column);
    QVERIFY(cell != nullptr);
    QCOMPARE(cell->role(), QAccessible::Cell);
    // Names are the decoded Unicode text, not the stored double-byte bytes.
    QCOMPARE(Name(cell), QString::fromUtf8(expected.text));
    QAccessibleTableCellInterface* position = cell->tableCellInterface();
    QCOMPARE(position->rowIndex(), expected.row);
    QCOMPARE(position->columnIndex(), expected.column);
  }
}

// A link, not a piece of text: it never takes the keyboard focus, so its press action is how a
// screen reader's user follows it.
void WindowAccessibilityTest::linkIsALinkThatOpensItsTarget() {
  auto* label = window_->findChild<vorlane::HyperlinkLabel*>(QStringLiteral("超级链接框1"));
  std::vector<std::string> opened;
  // Swaps the opener for one that only records the address, so pressing the link opens nothing.
  label->SetOpener([&](const std::string& address) { opened.push_back(address); });

  QAccessibleInterface* link = Accessible(QStringLiteral("超级链接框1"));
  QVERIFY(link != nullptr);
  QVERIFY(link->state().linked);
  QVERIFY(!link->state().focusable);
  QCOMPARE(link->text(QAccessible::Value), QStringLiteral("http://qq.vorlane.example/group"));
  QAccessibleActionInterface* actions = link->actionInterface();
  QVERIFY(actions != nullptr);
  QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
  // Nothing is opened before the action, so the one address below comes from doAction alone.
  QVERIFY(opened.empty());
  actions->doAction(QAccessibleActionInterface::pressAction());
  QCOMPARE(opened, std::vector<std::string>{"http://qq.vorlane.example/group"});
}

// Qt Test runs every slot, with init and cleanup around each one.
int RunWindowAccessibilityTest(int argc, char** argv) {
  WindowAccessibilityTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_accessibility_test.moc"
