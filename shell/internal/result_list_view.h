// SPDX-License-Identifier: MIT
#pragma once

#include <QTableView>

namespace vorlane {

class ResultListModel;

// The report-style list `超级列表框1`: column titles, grid lines, one cell selected at a time,
// nothing editable or sortable, black on white in a sunken border.
class ResultListView final : public QTableView {
  Q_OBJECT

 public:
  static constexpr int kColumnWidths[] = {0, 100, 150};

  explicit ResultListView(ResultListModel* model, QWidget* parent = nullptr);

 private:
  void SetUpColumns();
  void SetUpRows();
  void SetUpLook();
};

}  // namespace vorlane
