// SPDX-License-Identifier: MIT
#include "shell/internal/result_list_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <utility>

#include "shell/internal/result_list_model.h"

namespace vorlane {

namespace {

// Paints a cell as the style does, but lays its text out once: the style measures, elides and
// draws it in separate passes, and text layout is most of what a frame of the list costs. The cell
// with the focus, whose frame hugs its text, is left to the style. A long text is first cut to
// what the cell can show, so that a frame costs about the same whatever the length of the cells
// (shell_bench BM_ResultListPaint, names of 5 to 200,000 characters); what does not fit ends in
// an ellipsis, as it does with the style.
class CellDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    if (option.state & QStyle::State_HasFocus) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = std::exchange(cell.text, QString());
    cell.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget* widget = cell.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    // The background and the selection.
    if (!IsPlain(cell)) style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    if (!text.isEmpty()) DrawText(painter, cell, text, TextRect(cell, style));
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->rect.width() > 0) {
      option->text = TextUpToWidth(option->text, option->fontMetrics, option->rect.width());
    }
  }

 private:
  // A cell that is neither selected nor under the mouse, with no background, check box or icon
  // of its own: the style would draw nothing under its text, yet asking it costs as much as
  // laying out the text, and the list repaints every visible cell for each batch of new rows.
  static bool IsPlain(const QStyleOptionViewItem& cell) {
    constexpr QStyle::State kDrawn = QStyle::State_Selected | QStyle::State_MouseOver;
    constexpr QStyleOptionViewItem::ViewItemFeatures kOwnMarks =
        QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    return !(cell.state & kDrawn) && !(cell.features & kOwnMarks) &&
           cell.backgroundBrush.style() == Qt::NoBrush;
  }

  // The style's text rectangle: the cell less a margin on either side.
  static QRect TextRect(const QStyleOptionViewItem& cell, const QStyle* style) {
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
    return cell.rect.adjusted(margin, 0, -margin, 0);
  }

  static void DrawText(QPainter* painter, const QStyleOptionViewItem& cell, const QString& text,
                       const QRect& area) {
    QPalette::ColorGroup group =
        cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(cell.state & QStyle::State_Active)) {
      group = QPalette::Inactive;
    }
    painter->save();
    painter->setPen(cell.palette.color(
        group, cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(cell.font);
    QString shown = text;
    QTextLayout layout;
    if (!LaidOutWithin(layout, shown, cell, area.width())) {
      shown = cell.fontMetrics.elidedText(shown, cell.textElideMode, area.width());
      LaidOutWithin(layout, shown, cell, area.width());
    }
    // Aligned across by the layout, and down on whole pixels, as the style places it.
    const QTextLine line = layout.lineAt(0);
    const QRect placed =
        QStyle::alignedRect(Qt::LayoutDirectionAuto, cell.displayAlignment & Qt::AlignVertical_Mask,
                            QSizeF(line.naturalTextWidth(), line.height()).toSize(), area);
    painter->setClipRect(area, Qt::IntersectClip);
    layout.draw(painter, QPointF(area.left(), placed.top()));
    painter->restore();
  }

  // One line, aligned within `width`; false when the text is wider.
  static bool LaidOutWithin(QTextLayout& layout, const QString& text,
                            const QStyleOptionViewItem& cell, int width) {
    layout.setText(text);
    layout.setFont(cell.font);
    QTextOption textOption(QStyle::visualAlignment(cell.direction, cell.displayAlignment));
    textOption.setWrapMode(QTextOption::NoWrap);
    textOption.setTextDirection(cell.direction);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    layout.endLayout();
    return line.naturalTextWidth() <= width;
  }

  // A long text cut after the first character past the cell's width, ending in "…". Short texts
  // are not measured: that would cost as much as laying them out.
  static QString TextUpToWidth(const QString& text, const QFontMetrics& metrics, int width) {
    constexpr qsizetype kShortText = 64;
    if (text.size() <= kShortText) return text;
    int advance = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
      advance += metrics.horizontalAdvance(text.at(at));
      if (advance <= width) continue;
      qsizetype end = at + 1;
      if (end < text.size() && text.at(at).isHighSurrogate()) ++end;
      return end < text.size() ? text.left(end) + QChar(0x2026) : text;
    }
    return text;
  }
};

// A scroll bar that repaints only when what it shows changes. Each frame of new rows widens the
// list's range, while the handle, at its least length at the top, mostly stays as it was.
class SteadyScrollBar final : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  void sliderChange(SliderChange change) override {
    const Look before = shown_;
    shown_ = CurrentLook();
    if (change == SliderRangeChange && shown_ == before) return;
    QScrollBar::sliderChange(change);
  }

 private:
  struct Look {
    QRect handle;
    bool atMinimum = false;
    bool atMaximum = false;
    bool operator==(const Look&) const = default;
  };

  Look CurrentLook() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
        value() == minimum(), value() == maximum()};
  }

  Look shown_;
};

}  // namespace

ResultListView::ResultListView(ResultListModel* model, QWidget* parent) : QTableView(parent) {
  setModel(model);
  setItemDelegate(new CellDelegate(this));
  setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, this));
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
