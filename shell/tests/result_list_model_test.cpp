// SPDX-License-Identifier: MIT
#include "shell/result_list_model.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include "shell/tests/shell_test_suites.h"

using vorlane::ResultListModel;
using vorlane::Text;

namespace {

void AddRowAtTop(ResultListModel& model, const Text& name, const Text& phone) {
  QCOMPARE(model.InsertRow(0), 0);
  model.SetCellText(0, 0, name);
  model.SetCellText(0, 1, name);
  model.SetCellText(0, 2, phone);
}

// GBK double-byte characters, ASCII and the euro sign, repeated to several thousand bytes.
Text LongGbkText() {
  Text text;
  for (int i = 0; text.size() < 6000; ++i) {
    text += "\xC1\xAA\xCF\xB5\xC8\xCB";  // 联系人
    text += std::to_string(i);
    text += "\x80";
  }
  return text;
}

}  // namespace

class ResultListModelTest : public QObject {
  Q_OBJECT

 private slots:
  void rowsGoInAtTheTopInOrder();
  void insertRowAtOtherPlaces();
  void longCellReadsBackWhole();
  void cellsOutOfRangeAreEmptyAndUntouched();
  void cellsShowAsUnicode();
};

void ResultListModelTest::rowsGoInAtTheTopInOrder() {
  ResultListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  AddRowAtTop(model, "first", "111");
  AddRowAtTop(model, "second", "222");
  AddRowAtTop(model, "third", "333");

  QCOMPARE(model.RowCount(), 3);
  QCOMPARE(model.rowCount(), 3);
  const Text names[] = {"third", "second", "first"};
  const Text phones[] = {"333", "222", "111"};
  for (int row = 0; row < 3; ++row) {
    QCOMPARE(model.CellText(row, 0), names[row]);
    QCOMPARE(model.CellText(row, 1), names[row]);
    QCOMPARE(model.CellText(row, 2), phones[row]);
  }
}

void ResultListModelTest::insertRowAtOtherPlaces() {
  ResultListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  AddRowAtTop(model, "a", "1");
  AddRowAtTop(model, "b", "2");
  QCOMPARE(model.InsertRow(-1), -1);
  QCOMPARE(model.RowCount(), 2);
  QCOMPARE(model.InsertRow(99), 2);  // past the end: appended
  QCOMPARE(model.InsertRow(1), 1);   // in the middle, all cells empty
  QCOMPARE(model.RowCount(), 4);
  QCOMPARE(model.CellText(0, 1), Text("b"));
  QCOMPARE(model.CellText(1, 1), Text());
  QCOMPARE(model.CellText(2, 1), Text("a"));
  QCOMPARE(model.CellText(3, 1), Text());
}

void ResultListModelTest::longCellReadsBackWhole() {
  ResultListModel model;
  const Text text = LongGbkText();
  AddRowAtTop(model, text, text);
  QCOMPARE(model.CellText(0, 1).size(), text.size());
  QCOMPARE(model.CellText(0, 1), text);
  QCOMPARE(model.CellText(0, 2), text);
  const QString shown = model.data(model.index(0, 1)).toString();
  QVERIFY(shown.startsWith(QStringLiteral("联系人0€联系人1€")));
  QVERIFY(!shown.contains(QChar::ReplacementCharacter));
}

void ResultListModelTest::cellsOutOfRangeAreEmptyAndUntouched() {
  ResultListModel model;
  QCOMPARE(model.CellText(0, 0), Text());
  AddRowAtTop(model, "kept", "123");
  model.SetCellText(1, 0, "nowhere");
  model.SetCellText(0, 3, "nowhere");
  model.SetCellText(-1, 1, "nowhere");
  QCOMPARE(model.RowCount(), 1);
  QCOMPARE(model.CellText(0, 1), Text("kept"));
  QCOMPARE(model.CellText(1, 1), Text());
  QCOMPARE(model.CellText(0, -1), Text());
  QCOMPARE(model.CellText(0, 3), Text());
  QCOMPARE(model.ColumnTitle(3), Text());
  QCOMPARE(model.ColumnTitle(-1), Text());
  // A text ends at its first zero byte.
  model.SetCellText(0, 2,
                    Text("138\0"
                         "99",
                         6));
  QCOMPARE(model.CellText(0, 2), Text("138"));
}

void ResultListModelTest::cellsShowAsUnicode() {
  ResultListModel model;
  AddRowAtTop(model, "\xD5\xC5\xCF\xC8\xC9\xFA", "13800000000");  // 张先生
  QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("张先生"));
  QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("13800000000"));
  QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(),
           int(Qt::AlignLeft | Qt::AlignVCenter));
  QCOMPARE(model.data(model.index(0, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
}

int RunResultListModelTest(int argc, char** argv) {
  ResultListModelTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "result_list_model_test.moc"
