// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <array>
#include <chrono>
#include <deque>

#include "common/result_list.h"
#include "common/text_types.h"

namespace vorlane {

// The window shows Unicode, while every text of the program is GBK bytes.
QString DisplayTextFromGbk(const Text& text);

// The start of a text as the list shows it: its first `maxCharacters` characters, then "…" when
// it goes on. Only the bytes that can hold those characters are converted, so the cost does not
// grow with the text, and no double-byte character is cut.
QString DisplayPrefixFromGbk(const Text& text, int maxCharacters);

// GBK bytes of a text shown in the window; a character GBK lacks becomes '?'.
Text GbkFromDisplayText(const QString& text);

// The rows of the result list `超级列表框1`. Rows are kept as GBK bytes in a deque, so a row goes
// in at the top in constant time however long the list has grown; the window decodes only the
// start of the cells it shows. All calls come from the window's thread.
//
// The result-list operations see every row at once. The view learns of rows added at the top at
// most once a frame: until then they are held back from it, so that what the view has been told
// always matches what it is given (rowCount() and data() count from the first row it knows).
class ResultListModel final : public QAbstractTableModel, public ResultList {
  Q_OBJECT

 public:
  static constexpr int kColumnCount = 3;
  // The list shows this many characters of a cell at most; the cell itself keeps all of them.
  static constexpr int kShownCharacters = 256;
  // How often the view learns of new rows: 25 times a second still reads as a list that flows,
  // and each catch-up repaints every visible cell, which at a frame of the display (16 ms) was
  // a third of the window's work while rows arrive at full speed (shell_program_bench
  // BM_ProgramRows, its window-thread CPU per row).
  static constexpr std::chrono::milliseconds kViewPace{40};

  using Row = std::array<Text, kColumnCount>;

  explicit ResultListModel(QObject* parent = nullptr);

  // The result-list operations used by the harvest and the export.
  int InsertRow(int index) override;
  void SetCellText(int row, int column, const Text& text) override;
  int RowCount() const override;
  int ColumnCount() const override;
  Text ColumnTitle(int column) const override;
  Text CellText(int row, int column) const override;

  // InsertRow(0) and its three cells as one step, taking over the cells' texts so that the cost
  // does not grow with their length.
  void InsertRowAtTop(Row&& cells);

  // Tells the view of every row held back from it, now.
  void CatchUpView();

  // What the view asks.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  static bool IsColumn(int column);
  bool IsRow(int row) const;
  static QVariant ColumnAlignment(int column);
  const Text& Cell(int row, int column) const;
  void HoldBackNewTopRow();

  std::array<Text, kColumnCount> titles_;
  std::deque<Row> rows_;
  // Rows at the top of rows_ that the view has not been told of yet.
  int heldBack_ = 0;
  QTimer catchUpTimer_;
  QElapsedTimer sinceCatchUp_;
};

}  // namespace vorlane
