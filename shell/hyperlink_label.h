// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>
#include <functional>
#include <string>

namespace vorlane {

// A label showing its text as a link; a click opens its target address. It never takes the
// keyboard focus.
class HyperlinkLabel final : public QLabel {
  Q_OBJECT

 public:
  using Opener = std::function<void(const std::string& address)>;

  HyperlinkLabel(const QString& text, std::string target, QWidget* parent = nullptr);

  const std::string& Target() const { return target_; }

  // How the target is opened; OpenAddress unless replaced.
  void SetOpener(Opener opener);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::string target_;
  Opener opener_;
};

}  // namespace vorlane
