// SPDX-License-Identifier: MIT
#include "shell/result_list_view.h"

#include <QHeaderView>

#include "shell/result_list_model.h"

namespace vorlane {

ResultListView::ResultListView(ResultListModel* model, QWidget* parent) : QTableView(parent) {
  setModel(model);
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
