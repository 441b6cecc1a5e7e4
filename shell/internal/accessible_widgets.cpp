// SPDX-License-Identifier: MIT
#include "shell/internal/accessible_widgets.h"

#include <mutex>

#include "shell/internal/hyperlink_label.h"
#include "shell/internal/main_window.h"

namespace vorlane {

AccessibleHyperlink::AccessibleHyperlink(HyperlinkLabel* label)
    : QAccessibleWidget(label, QAccessible::Link) {}

HyperlinkLabel* AccessibleHyperlink::Label() const {
  // The constructor takes only a HyperlinkLabel, and the factory makes one only for a
  // HyperlinkLabel, so the cast holds.
  return static_cast<HyperlinkLabel*>(widget());
}

QString AccessibleHyperlink::text(QAccessible::Text kind) const {
  switch (kind) {
    case QAccessible::Name:
      // An accessible name set on the label takes precedence over its visible text.
      return Label()->accessibleName().isEmpty() ? Label()->text() : Label()->accessibleName();
    case QAccessible::Value:
      return QString::fromStdString(Label()->Target());
    default:
      return QAccessibleWidget::text(kind);
  }
}

QAccessible::State AccessibleHyperlink::state() const {
  QAccessible::State linkState = QAccessibleWidget::state();
  // Adds the linked flag to whatever states the generic widget reports.
  linkState.linked = true;
  return linkState;
}

QStringList AccessibleHyperlink::actionNames() const {
  // The press action is listed first, before the inherited ones.
  return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void AccessibleHyperlink::doAction(const QString& action) {
  if (action == pressAction()) {
    // Takes the same path as a left click, so a replaced opener applies here too.
    Label()->Follow();
  } else {
    QAccessibleWidget::doAction(action);
  }
}

namespace {

// The class name is not used; qobject_cast decides, and null for any other object lets Qt use its
// own interface.
QAccessibleInterface* AccessibleWidgetFor(const QString& /*className*/, QObject* object) {
  if (auto* label = qobject_cast<HyperlinkLabel*>(object)) return new AccessibleHyperlink(label);
  if (auto* window = qobject_cast<MainWindow*>(object)) {
    return new QAccessibleWidget(window, QAccessible::Window);
  }
  return nullptr;
}

}  // namespace

void InstallAccessibleWidgets() {
  static std::once_flag once;
  // call_once keeps every later call, one per label built, from installing the factory again.
  std::call_once(once, [] { QAccessible::installFactory(AccessibleWidgetFor); });
}

}  // namespace vorlane
