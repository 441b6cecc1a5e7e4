// SPDX-License-Identifier: MIT
#include "shell/internal/result_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "shell/tests/shell_test_suites.h"

using vorlane::ResultListModel;
using vorlane::Text;

namespace {

// The number of characters the view shows of a cell before it cuts the cell and adds "…".
constexpr int kShown = ResultListModel::kShownCharacters;
// A single double-byte character of two bytes. Repeating it builds cells whose character count is
// known.
const Text kGbkWang = "\xCD\xF5";  // 王

// InsertRow(0) must report 0, the place the row landed. The first two columns get the same name,
// the third the phone.
void AddRowAtTop(ResultListModel& model, const Text& name, const Text& phone) {
  QCOMPARE(model.InsertRow(0), 0);
  model.SetCellText(0, 0, name);
  model.SetCellText(0, 1, name);
  model.SetCellText(0, 2, phone);
}

Text Repeated(const Text& piece, int times) {
  Text text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Reads through the Qt model's data(), as the view does. This can lag behind CellText while new
// rows are held back.
QString Shown(const ResultListModel& model, int row, int column) {
  return model.data(model.index(row, column)).toString();
}

}  // namespace

class ResultListModelTest : public QObject {
  Q_OBJECT

 private slots:
  void rowsGoInAtTheTopInOrder();
  void insertRowAtOtherPlaces();
  void viewLearnsOfNewRowsTogetherOncePerFrame();
  void cellChangesReachTheViewAtTheRowItKnows();
  void longCellReadsBackWhole();
  void cellsOutOfRangeAreEmptyAndUntouched();
  void cellsShowAsUnicode();
  void longCellShowsItsStartWithAnEllipsis_data();
  void longCellShowsItsStartWithAnEllipsis();
};

void ResultListModelTest::rowsGoInAtTheTopInOrder() {
  ResultListModel model;
  // The tester checks the model's Qt-side consistency after each change and fails the test through
  // Qt Test.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  AddRowAtTop(model, "first", "111");
  AddRowAtTop(model, "second", "222");
  AddRowAtTop(model, "third", "333");

  QCOMPARE(model.RowCount(), 3);
  const Text names[] = {"third", "second", "first"};
  const Text phones[] = {"333", "222", "111"};
  // Each row went in at the top, so the last one added is row 0: "third", then "second", then
  // "first".
  for (int row = 0; row < 3; ++row) {
    QCOMPARE(model.CellText(row, 0), names[row]);
    QCOMPARE(model.CellText(row, 1), names[row]);
    QCOMPARE(model.CellText(row, 2), phones[row]);
  }
  // rowCount() is the view's side and grows only once the held-back rows are announced. It is
  // polled while events run, whereas RowCount() above saw the rows at once.
  QTRY_COMPARE(model.rowCount(), 3);
  for (int row = 0; row < 3; ++row) {
    QCOMPARE(Shown(model, row, 1), QString::fromLatin1(names[row]));
    QCOMPARE(Shown(model, row, 2), QString::fromLatin1(phones[row]));
  }
}

void ResultListModelTest::insertRowAtOtherPlaces() {
  ResultListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  AddRowAtTop(model, "a", "1");
  AddRowAtTop(model, "b", "2");
  // A negative place is refused: InsertRow answers -1 and adds no row.
  QCOMPARE(model.InsertRow(-1), -1);
  QCOMPARE(model.RowCount(), 2);
  // Below the top the view is told at once, of the rows held back as well.
  QCOMPARE(model.InsertRow(99), 2);  // past the end: appended
  // No waiting is needed here: inserting below the top announced the two held-back rows together
  // with the new one.
  QCOMPARE(model.rowCount(), 3);
  QCOMPARE(model.InsertRow(1), 1);  // in the middle, all cells empty
  QCOMPARE(model.RowCount(), 4);
  QCOMPARE(model.rowCount(), 4);
  QCOMPARE(model.CellText(0, 1), Text("b"));
  // InsertRow(1) pushed "a" from row 1 to row 2, and the empty appended row from 2 to 3.
  QCOMPARE(model.CellText(1, 1), Text());
  QCOMPARE(model.CellText(2, 1), Text("a"));
  QCOMPARE(model.CellText(3, 1), Text());
  QCOMPARE(Shown(model, 0, 1), QStringLiteral("b"));
  QCOMPARE(Shown(model, 2, 1), QStringLiteral("a"));
}

// The result-list operations see every row at once; the view is told of the rows added at the
// top in one insertion, and reads them as they are then.
void ResultListModelTest::viewLearnsOfNewRowsTogetherOncePerFrame() {
  ResultListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  constexpr int kRows = 500;
  for (int i = 0; i < kRows; ++i) {
    if (i % 2 == 0) {
      AddRowAtTop(model, "name" + std::to_string(i), std::to_string(i));
    } else {
      const Text name = "name" + std::to_string(i);
      model.InsertRowAtTop({name, name, std::to_string(i)});
    }
    QCOMPARE(model.RowCount(), i + 1);
    QCOMPARE(model.CellText(0, 1), "name" + std::to_string(i));
  }
  // Nothing has reached the view yet. All 500 rows wait until events run.
  QCOMPARE(model.rowCount(), 0);
  QCOMPARE(inserted.count(), 0);

  QTRY_COMPARE(model.rowCount(), kRows);
  QCOMPARE(inserted.count(), 1);
  // rowsInserted carries parent, first and last. The one signal covers rows 0 to 499.
  QCOMPARE(inserted[0][1].toInt(), 0);
  QCOMPARE(inserted[0][2].toInt(), kRows - 1);
  // Row 0 shows the last row added, i = 499. The bottom row is the first one added, "name0".
  QCOMPARE(Shown(model, 0, 2), QString::number(kRows - 1));
  QCOMPARE(Shown(model, kRows - 1, 1), QStringLiteral("name0"));

  // A later row reaches the view on its own, with no other row to carry it along.
  AddRowAtTop(model, "late", "1");
  // The late row brings a second insertion signal of its own.
  QTRY_COMPARE(model.rowCount(), kRows + 1);
  QCOMPARE(inserted.count(), 2);
  QCOMPARE(Shown(model, 0, 1), QStringLiteral("late"));
}

// While a new row is held back, the rows the view knows sit one further down in the list.
void ResultListModelTest::cellChangesReachTheViewAtTheRowItKnows() {
  ResultListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  AddRowAtTop(model, "known", "1");
  // CatchUpView announces held-back rows at once, without waiting for the event loop.
  model.CatchUpView();
  AddRowAtTop(model, "held back", "2");
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  // List row 1 is the row the view knows as row 0, so the change is signalled at view index (0,
  // 2). The change to list row 0, still held back, sends no signal.
  model.SetCellText(1, 2, "changed");
  model.SetCellText(0, 2, "not yet shown");
  QCOMPARE(changed.count(), 1);
  QCOMPARE(changed[0][0].value<QModelIndex>(), model.index(0, 2));
  QCOMPARE(Shown(model, 0, 2), QStringLiteral("changed"));
  model.CatchUpView();
  // After catching up, the held-back row is view row 0 with its later text, and the known row has
  // moved to 1.
  QCOMPARE(Shown(model, 0, 2), QStringLiteral("not yet shown"));
  QCOMPARE(Shown(model, 1, 2), QStringLiteral("changed"));
}

void ResultListModelTest::longCellReadsBackWhole() {
  ResultListModel model;
  Text text;
  // Builds at least 6000 bytes mixing double-byte pairs, digits and a lone high byte. Reading back
  // must return these exact bytes, whatever they decode to.
  for (int i = 0; text.size() < 6000; ++i) {
    text += "\xC1\xAA\xCF\xB5\xC8\xCB";  // 联系人
    text += std::to_string(i);
    text += "\x80";
  }
  // 400,000 bytes, far past the shown length. The stored text must stay whole while only its
  // display is cut.
  const Text giant = Repeated(kGbkWang, 200'000);
  AddRowAtTop(model, text, text);
  model.InsertRowAtTop({giant, giant, giant});
  QCOMPARE(model.CellText(1, 1).size(), text.size());
  QCOMPARE(model.CellText(1, 1), text);
  QCOMPARE(model.CellText(1, 2), text);
  QCOMPARE(model.CellText(0, 1).size(), giant.size());
  QCOMPARE(model.CellText(0, 1), giant);
}

void ResultListModelTest::cellsOutOfRangeAreEmptyAndUntouched() {
  ResultListModel model;
  QCOMPARE(model.CellText(0, 0), Text());
  AddRowAtTop(model, "kept", "123");
  // Row 1, column 3 and row -1 are all outside the one row of three columns. Each of these writes
  // is ignored.
  model.SetCellText(1, 0, "nowhere");
  model.SetCellText(0, 3, "nowhere");
  model.SetCellText(-1, 1, "nowhere");
  QCOMPARE(model.RowCount(), 1);
  QCOMPARE(model.CellText(0, 1), Text("kept"));
  QCOMPARE(model.CellText(1, 1), Text());
  QCOMPARE(model.CellText(0, -1), Text());
  QCOMPARE(model.CellText(0, 3), Text());
  // ColumnTitle also answers empty outside the list's columns.
  QCOMPARE(model.ColumnTitle(3), Text());
  QCOMPARE(model.ColumnTitle(-1), Text());
  // A text ends at its first zero byte.
  model.SetCellText(0, 2,
                    Text("138\0"
                         "99",
                         6));
  // The Text holds 6 bytes with a zero at index 3. Only "138" is stored.
  QCOMPARE(model.CellText(0, 2), Text("138"));
}

void ResultListModelTest::cellsShowAsUnicode() {
  ResultListModel model;
  AddRowAtTop(model, "\xD5\xC5\xCF\xC8\xC9\xFA", "13800000000");  // 张先生
  model.CatchUpView();
  // Cells are stored as double-byte text and shown decoded to Unicode.
  QCOMPARE(Shown(model, 0, 1), QStringLiteral("张先生"));
  QCOMPARE(Shown(model, 0, 2), QStringLiteral("13800000000"));
  // Columns 0 and 1 align left and are centred vertically. Column 2 is centred both ways.
  QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(),
           int(Qt::AlignLeft | Qt::AlignVCenter));
  QCOMPARE(model.data(model.index(0, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
}

// The list shows the first characters of a cell exactly as the whole cell decodes, never half
// of a double-byte character, and "…" when the cell goes on.
void ResultListModelTest::longCellShowsItsStartWithAnEllipsis_data() {
  // Each row gives a cell's bytes and whether its display must end in "…".
  QTest::addColumn<QByteArray>("cell");
  QTest::addColumn<bool>("cut");
  const auto row = [](const char* name, const Text& cell, bool cut) {
    QTest::newRow(name) << QByteArray::fromStdString(cell) << cut;
  };
  row("200,000 double-byte characters", Repeated(kGbkWang, 200'000), true);
  // A byte cut at an even place would split a character after the leading single byte.
  row("one byte, then double-byte ones", Text("a").append(Repeated(kGbkWang, 200'000)), true);
  row("exactly as many as shown", Repeated(kGbkWang, kShown), false);
  row("one more than shown", Repeated(kGbkWang, kShown + 1), true);
  row("ASCII, euro sign and double bytes", Repeated("ab\x80" + kGbkWang, 1000), true);
  // Bytes that form no valid pair. Whatever they decode to, the shown start must equal the start
  // of the whole cell's decoding.
  row("ill-formed pairs across the cut", Repeated("\x81\x7F" + kGbkWang + "\xFF", 300), true);
  // kShown - 1 pairs and a dangling lead byte. The data says no cut, so the whole decodes to at
  // most kShown characters.
  row("a lone lead byte at the end", Repeated(kGbkWang, kShown - 1) + "\xCD", false);
  row("short", "\xD5\xC5\xCF\xC8\xC9\xFA", false);
}

void ResultListModelTest::longCellShowsItsStartWithAnEllipsis() {
  QFETCH(QByteArray, cell);
  QFETCH(bool, cut);
  const Text text = cell.toStdString();
  ResultListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  AddRowAtTop(model, text, text);
  model.CatchUpView();

  const QString whole = vorlane::DisplayTextFromGbk(text);
  // Expected is the first kShown characters of the whole cell's decoding, plus U+2026 when it is
  // longer.
  const QString expected = cut ? whole.left(kShown) + QChar(0x2026) : whole;
  // Checks the data row itself: `cut` must hold exactly when the whole decoding is longer than
  // kShown.
  QCOMPARE(whole.size() > kShown, cut);
  QCOMPARE(Shown(model, 0, 1), expected);
  // DisplayPrefixFromGbk gives the same text on its own, with no model involved.
  QCOMPARE(vorlane::DisplayPrefixFromGbk(text, kShown), expected);
  QCOMPARE(model.CellText(0, 1), text);
}

// Returns what qExec returns for this class; main adds these up.
int RunResultListModelTest(int argc, char** argv) {
  ResultListModelTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "result_list_model_test.moc"
