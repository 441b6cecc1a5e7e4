// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>
#include <functional>
#include <string>

namespace vorlane {

// Opens a web address with the desktop's default handler (Qt's desktop services, which follow
// the desktop's conventions and portals). When that fails, starts the handler registered for web
// pages directly. Returns at once; the outcome is not reported.
void OpenAddress(const std::string& address);

// The fallback on its own: the desktop's default application for text/html, started with the
// address through GIO, which fills in the entry's placeholders in place. False when there is
// none or it cannot be started.
bool OpenWithWebPageHandler(const std::string& address);

// Shows a file in the desktop's default program for it. False when nothing could be started.
bool OpenFileWithDesktop(const std::string& path);

// A label showing its text as a link; a click opens its target address. It never takes the
// keyboard focus; assistive technology sees it as a link (AccessibleHyperlink).
class HyperlinkLabel final : public QLabel {
  Q_OBJECT

 public:
  using Opener = std::function<void(const std::string& address)>;

  HyperlinkLabel(const QString& text, std::string target, QWidget* parent = nullptr);

  const std::string& Target() const { return target_; }

  // How the target is opened; OpenAddress unless replaced.
  void SetOpener(Opener opener);

  // Opens the target, as a click does.
  void Follow();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::string target_;
  Opener opener_;
};

}  // namespace vorlane
