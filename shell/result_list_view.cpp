// SPDX-License-Identifier: MIT
#include "shell/result_list_view.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

#include "shell/result_list_model.h"

namespace vorlane {

namespace {

// Paints a cell laying out only as much of its text as the cell can show, so that a frame costs
// the same whatever the length of the cells: text beyond the cell's width is cut and ends in "…",
// and the view elides the rest as it would the whole text.
class CellTextDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->rect.width() > 0) {
      option->text = TextUpToWidth(option->text, option->fontMetrics, option->rect.width());
    }
  }

 private:
  static QString TextUpToWidth(const QString& text, const QFontMetrics& metrics, int width) {
    int advance = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
      advance += metrics.horizontalAdvance(text.at(at));
      if (advance <= width) continue;
      // The first character past the width stays, whole, so that the cut text still overflows.
      qsizetype end = at + 1;
      if (end < text.size() && text.at(at).isHighSurrogate()) ++end;
      return end < text.size() ? text.left(end) + QChar(0x2026) : text;
    }
    return text;
  }
};

}  // namespace

ResultListView::ResultListView(ResultListModel* model, QWidget* parent) : QTableView(parent) {
  setModel(model);
  setItemDelegate(new CellTextDelegate(this));
  SetUpColumns();
  SetUpRows();
  SetUpLook();
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setCornerButtonEnabled(false);
  // Tab leaves the list for the buttons instead of walking its cells.
  setTabKeyNavigation(false);
  setWordWrap(false);
}

// The first column holds a copy of the contact name and stays invisible.
void ResultListView::SetUpColumns() {
  QHeaderView* titles = horizontalHeader();
  titles->setSectionsClickable(false);
  titles->setSectionsMovable(false);
  titles->setHighlightSections(false);
  titles->setStretchLastSection(false);
  titles->setMinimumSectionSize(0);
  for (int column = 0; column < int(std::size(kColumnWidths)); ++column) {
    titles->resizeSection(column, kColumnWidths[column]);
  }
  setColumnHidden(0, true);
}

// Rows are as high as one line of text and never measured one by one: with a million rows the
// list must not size each of them.
void ResultListView::SetUpRows() {
  QHeaderView* rows = verticalHeader();
  rows->hide();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setMinimumSectionSize(0);
  rows->setDefaultSectionSize(fontMetrics().height() + 4);
}

// Black on white; without the focus the selected cell looks like any other.
void ResultListView::SetUpLook() {
  setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  setShowGrid(true);
  setGridStyle(Qt::SolidLine);
  QPalette colours = palette();
  for (const QPalette::ColorGroup group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    colours.setColor(group, QPalette::Base, Qt::white);
    colours.setColor(group, QPalette::Text, Qt::black);
  }
  colours.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
  colours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
  setPalette(colours);
}

}  // namespace vorlane
