// SPDX-License-Identifier: MIT
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "common/result_list.h"
#include "testsupport/gbk_reference.h"

namespace vorlane::test {

// The window's result list as the export sees it: column titles and rows, new rows usually at
// the top.
class TestResultList : public ResultList {
 public:
  TestResultList() : titles_{"", Gbk("联系人"), Gbk("联系方式")} {}
  explicit TestResultList(std::vector<Text> titles) : titles_(std::move(titles)) {}

  int InsertRow(int index) override {
    if (index < 0 || index > RowCount()) index = RowCount();
    rows_.insert(rows_.begin() + index, std::vector<Text>(titles_.size()));
    return index;
  }
  void SetCellText(int row, int column, const Text& text) override {
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return;
    rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
  }
  int RowCount() const override { return static_cast<int>(rows_.size()); }
  int ColumnCount() const override { return static_cast<int>(titles_.size()); }
  Text ColumnTitle(int column) const override {
    if (column < 0 || column >= ColumnCount()) return {};
    return titles_[static_cast<std::size_t>(column)];
  }
  Text CellText(int row, int column) const override {
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return {};
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  }

  // A row added as a worker adds it: at the top, the name twice and the telephone number.
  void AddContactAtTop(const Text& name, const Text& phone) {
    InsertRow(0);
    SetCellText(0, 0, name);
    SetCellText(0, 1, name);
    SetCellText(0, 2, phone);
  }
  // A row put below the others, to build a list top to bottom.
  void AppendRow(const std::vector<Text>& cells) {
    const int row = InsertRow(RowCount());
    for (std::size_t c = 0; c < cells.size(); ++c) SetCellText(row, static_cast<int>(c), cells[c]);
  }

 private:
  std::vector<Text> titles_;
  std::deque<std::vector<Text>> rows_;
};

}  // namespace vorlane::test
