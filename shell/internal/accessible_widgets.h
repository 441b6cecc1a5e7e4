// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>

namespace vorlane {

class HyperlinkLabel;

// What assistive technology sees of a HyperlinkLabel: a link named by its text, whose target is
// its value and whose press action opens it. The label never takes the keyboard focus, so the
// action is how a screen reader's user follows it.
class AccessibleHyperlink final : public QAccessibleWidget {
 public:
  explicit AccessibleHyperlink(HyperlinkLabel* label);

  QString text(QAccessible::Text kind) const override;
  QAccessible::State state() const override;
  QStringList actionNames() const override;
  void doAction(const QString& action) override;

 private:
  HyperlinkLabel* Label() const;
};

// Makes Qt's accessibility describe the program's own widgets where its generic description is
// wrong: every HyperlinkLabel as an AccessibleHyperlink, and the main window as a window (a frame
// that a screen reader announces by its caption) rather than a plain widget. Installing again
// changes nothing.
void InstallAccessibleWidgets();

}  // namespace vorlane
