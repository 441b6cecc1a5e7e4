// SPDX-License-Identifier: MIT
#include "shell/hyperlink_label.h"

#include <QMouseEvent>

#include "shell/address_opener.h"

namespace vorlane {

HyperlinkLabel::HyperlinkLabel(const QString& text, std::string target, QWidget* parent)
    : QLabel(text, parent), target_(std::move(target)), opener_(OpenAddress) {
  setTextFormat(Qt::PlainText);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, colours.color(QPalette::Link));
  setPalette(colours);
}

void HyperlinkLabel::SetOpener(Opener opener) { opener_ = std::move(opener); }

// A click is a press and a release over the text, with the left button.
void HyperlinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
      opener_) {
    opener_(target_);
  }
}

}  // namespace vorlane
