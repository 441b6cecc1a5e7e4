// SPDX-License-Identifier: MIT
#include "shell/result_list_model.h"

#include <climits>

#include "shell/gbk_display_text.h"

namespace vorlane {

// Column 0 has an empty title; the two contact titles are stored as GBK Text, like the cells.
ResultListModel::ResultListModel(QObject* parent)
    : QAbstractTableModel(parent),
      titles_{Text(), GbkFromDisplayText(QStringLiteral("联系人")),
              GbkFromDisplayText(QStringLiteral("联系方式"))} {}

// An index past the end appends; a negative one inserts nothing, as the list view does.
int ResultListModel::InsertRow(int index) {
  // Returns -1 for a negative index, and also once the list holds INT_MAX rows, since row numbers
  // are int.
  if (index < 0 || rows_.size() >= std::size_t(INT_MAX)) return -1;
  const int count = RowCount();
  // Clamped to the end: with 5 rows, index 9 gives at = 5, an append.
  const int at = index > count ? count : index;
  // beginInsertRows and endInsertRows must bracket the change so attached views update their rows
  // and selection.
  beginInsertRows(QModelIndex(), at, at);
  if (at == 0) {
    rows_.emplace_front();
  } else {
    rows_.emplace(rows_.begin() + at);
  }
  endInsertRows();
  return at;
}

void ResultListModel::SetCellText(int row, int column, const Text& text) {
  // An out-of-range row or column is ignored without a signal.
  if (!IsRow(row) || !IsColumn(column)) return;
  // A Text ends at its first zero byte.
  rows_[std::size_t(row)][std::size_t(column)] = text.substr(0, text.find('\0'));
  const QModelIndex changed = index(row, column);
  // Only the display role of that single cell is reported as changed.
  emit dataChanged(changed, changed, {Qt::DisplayRole});
}

int ResultListModel::RowCount() const { return int(rows_.size()); }

int ResultListModel::ColumnCount() const { return kColumnCount; }

Text ResultListModel::ColumnTitle(int column) const {
  return IsColumn(column) ? titles_[std::size_t(column)] : Text();
}

Text ResultListModel::CellText(int row, int column) const {
  return IsRow(row) && IsColumn(column) ? rows_[std::size_t(row)][std::size_t(column)] : Text();
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
  // A flat table: any valid parent has no child rows.
  return parent.isValid() ? 0 : RowCount();
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
  // Rejects an invalid index and one that has a parent, returning an empty QVariant.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  switch (role) {
    case Qt::DisplayRole:
      // Cells are kept as GBK bytes and converted to display text on each read.
      return DisplayTextFromGbk(CellText(index.row(), index.column()));
    case Qt::TextAlignmentRole:
      return ColumnAlignment(index.column());
    default:
      return {};
  }
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Vertical headers and columns outside the three get no data from the model.
  if (orientation != Qt::Horizontal || !IsColumn(section)) return {};
  switch (role) {
    case Qt::DisplayRole:
      return DisplayTextFromGbk(ColumnTitle(section));
    case Qt::TextAlignmentRole:
      return ColumnAlignment(section);
    default:
      return {};
  }
}

// Cells can be selected but never edited or checked.
Qt::ItemFlags ResultListModel::flags(const QModelIndex& index) const {
  // An invalid index gets no flags at all.
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

bool ResultListModel::IsColumn(int column) { return column >= 0 && column < kColumnCount; }

bool ResultListModel::IsRow(int row) const { return row >= 0 && std::size_t(row) < rows_.size(); }

// The hidden first column is left-aligned, the contact columns are centred.
QVariant ResultListModel::ColumnAlignment(int column) {
  // Column 1 or 2 gives AlignCenter; column 0 gives left alignment, vertically centred.
  const Qt::Alignment alignment =
      column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::Alignment(Qt::AlignCenter);
  // Returned as int, the form a QVariant carries for the text alignment role.
  return int(alignment);
}

}  // namespace vorlane
