// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractTableModel>
#include <array>
#include <deque>

#include "common/result_list.h"
#include "common/text_types.h"

namespace vorlane {

// The rows of the result list `超级列表框1`. Rows are kept as GBK bytes in a deque, so a row goes
// in at the top in constant time however long the list has grown; the window decodes only the
// cells it shows. All calls come from the window's thread.
class ResultListModel final : public QAbstractTableModel, public ResultList {
  Q_OBJECT

 public:
  static constexpr int kColumnCount = 3;

  explicit ResultListModel(QObject* parent = nullptr);

  // The result-list operations used by the harvest and the export.
  int InsertRow(int index) override;
  void SetCellText(int row, int column, const Text& text) override;
  int RowCount() const override;
  int ColumnCount() const override;
  Text ColumnTitle(int column) const override;
  Text CellText(int row, int column) const override;

  // What the view asks.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  using Row = std::array<Text, kColumnCount>;

  static bool IsColumn(int column);
  bool IsRow(int row) const;
  static QVariant ColumnAlignment(int column);

  std::array<Text, kColumnCount> titles_;
  std::deque<Row> rows_;
};

}  // namespace vorlane
