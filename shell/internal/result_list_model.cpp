// SPDX-License-Identifier: MIT
#include "shell/internal/result_list_model.h"

#include <algorithm>
#include <climits>

#include "encoding/code_page.h"

namespace vorlane {

// Through the program's own converter, so that the window shows a cell exactly as the export
// writes it (a byte that does not decode is a `?` in both).
QString DisplayTextFromGbk(const Text& text) {
  if (text.empty()) return {};
  const std::u16string units = GbkToUtf16(text);
  return QString::fromUtf16(units.data(), qsizetype(units.size()));
}

// A character of code page 936 is one or two bytes and decodes to one unit, so the first
// `maxCharacters` characters lie within twice as many bytes; two more bytes let the decoder see
// past the last of them, and whatever it makes of the cut end is left off.
QString DisplayPrefixFromGbk(const Text& text, int maxCharacters) {
  const auto shown = qsizetype(maxCharacters > 0 ? maxCharacters : 0);
  const std::size_t enough = 2 * std::size_t(shown) + 2;
  QString prefix = DisplayTextFromGbk(text.size() > enough ? text.substr(0, enough) : text);
  if (prefix.size() <= shown && text.size() <= enough) return prefix;
  // A pair of surrogates is kept whole or left off whole.
  const qsizetype cut = shown > 0 && prefix.at(shown - 1).isHighSurrogate() ? shown - 1 : shown;
  prefix.truncate(cut);
  prefix += QChar(0x2026);  // …
  return prefix;
}

Text GbkFromDisplayText(const QString& text) {
  if (text.isEmpty()) return {};
  return Utf16ToGbk(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                        std::size_t(text.size())));
}

ResultListModel::ResultListModel(QObject* parent)
    : QAbstractTableModel(parent),
      titles_{Text(), GbkFromDisplayText(QStringLiteral("联系人")),
              GbkFromDisplayText(QStringLiteral("联系方式"))} {
  catchUpTimer_.setSingleShot(true);
  connect(&catchUpTimer_, &QTimer::timeout, this, &ResultListModel::CatchUpView);
  sinceCatchUp_.start();
}

// An index past the end appends; a negative one inserts nothing, as the list view does.
int ResultListModel::InsertRow(int index) {
  if (index < 0 || rows_.size() >= std::size_t(INT_MAX)) return -1;
  if (index == 0 || rows_.empty()) {
    rows_.emplace_front();
    HoldBackNewTopRow();
    return 0;
  }
  // Below the top the view is told at once, once it knows every row above.
  CatchUpView();
  const int at = std::min(index, RowCount());
  beginInsertRows(QModelIndex(), at, at);
  rows_.emplace(rows_.begin() + at);
  endInsertRows();
  return at;
}

void ResultListModel::InsertRowAtTop(Row&& cells) {
  if (rows_.size() >= std::size_t(INT_MAX)) return;
  rows_.push_front(std::move(cells));
  HoldBackNewTopRow();
}

void ResultListModel::SetCellText(int row, int column, const Text& text) {
  if (!IsRow(row) || !IsColumn(column)) return;
  rows_[std::size_t(row)][std::size_t(column)] = UpToFirstZero(text);
  // A row held back is read whole when the view learns of it.
  if (row < heldBack_) return;
  const QModelIndex changed = index(row - heldBack_, column);
  emit dataChanged(changed, changed, {Qt::DisplayRole});
}

// The first row held back starts the wait for the next frame; the rows that follow it within the
// frame go to the view together with it.
void ResultListModel::HoldBackNewTopRow() {
  ++heldBack_;
  if (catchUpTimer_.isActive()) return;
  const qint64 wait = kViewPace.count() - sinceCatchUp_.elapsed();
  catchUpTimer_.start(int(std::clamp<qint64>(wait, 0, kViewPace.count())));
}

void ResultListModel::CatchUpView() {
  catchUpTimer_.stop();
  if (heldBack_ == 0) return;
  beginInsertRows(QModelIndex(), 0, heldBack_ - 1);
  heldBack_ = 0;
  endInsertRows();
  sinceCatchUp_.restart();
}

int ResultListModel::RowCount() const { return int(rows_.size()); }

int ResultListModel::ColumnCount() const { return kColumnCount; }

Text ResultListModel::ColumnTitle(int column) const {
  return IsColumn(column) ? titles_[std::size_t(column)] : Text();
}

Text ResultListModel::CellText(int row, int column) const { return Cell(row, column); }

const Text& ResultListModel::Cell(int row, int column) const {
  static const Text empty;
  return IsRow(row) && IsColumn(column) ? rows_[std::size_t(row)][std::size_t(column)] : empty;
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : RowCount() - heldBack_;
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  switch (role) {
    case Qt::DisplayRole:
      return DisplayPrefixFromGbk(Cell(index.row() + heldBack_, index.column()), kShownCharacters);
    case Qt::TextAlignmentRole:
      return ColumnAlignment(index.column());
    default:
      return {};
  }
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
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
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

bool ResultListModel::IsColumn(int column) { return column >= 0 && column < kColumnCount; }

bool ResultListModel::IsRow(int row) const { return row >= 0 && std::size_t(row) < rows_.size(); }

// The hidden first column is left-aligned, the contact columns are centred.
QVariant ResultListModel::ColumnAlignment(int column) {
  const Qt::Alignment alignment =
      column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::Alignment(Qt::AlignCenter);
  return int(alignment);
}

}  // namespace vorlane
