// SPDX-License-Identifier: MIT
#include "shell/internal/hyperlink_label.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QString>
#include <QUrl>
#include <memory>

#include "shell/internal/accessible_widgets.h"

// GIO's headers name a field `signals`, which Qt defines as a keyword macro.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace vorlane {

namespace {

// GLib's reference-counted objects and errors, released on every way out.
struct GObjectRelease {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct GErrorRelease {
  void operator()(GError* error) const { g_error_free(error); }
};

}  // namespace

bool OpenWithWebPageHandler(const std::string& address) {
  std::unique_ptr<GAppInfo, GObjectRelease> handler(
      g_app_info_get_default_for_type("text/html", FALSE));
  if (!handler) return false;
  // Zeroed so that next and prev are null, making a list of one; its data borrows the address's
  // buffer for the length of the call.
  GList uris = {};
  uris.data = const_cast<char*>(address.c_str());
  GError* rawError = nullptr;
  const bool started = g_app_info_launch_uris(handler.get(), &uris, nullptr, &rawError);
  // Owning the error frees it whether or not the launch started; its message is not passed on.
  std::unique_ptr<GError, GErrorRelease> error(rawError);
  return started;
}

void OpenAddress(const std::string& address) {
  // The GIO path runs only when Qt reports failure, and its own result is ignored.
  if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(address)))) {
    OpenWithWebPageHandler(address);
  }
}

bool OpenFileWithDesktop(const std::string& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

HyperlinkLabel::HyperlinkLabel(const QString& text, std::string target, QWidget* parent)
    : QLabel(text, parent), target_(std::move(target)), opener_(OpenAddress) {
  // Installed before any question from assistive technology can reach the label; after the first
  // label this call does nothing.
  InstallAccessibleWidgets();
  setTextFormat(Qt::PlainText);
  // Since the label cannot be reached from the keyboard, the accessible press action is the
  // non-mouse way to follow it.
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  QPalette colours = palette();
  // Text takes the palette's link colour, so it follows the style or theme in use.
  colours.setColor(QPalette::WindowText, colours.color(QPalette::Link));
  setPalette(colours);
}

void HyperlinkLabel::SetOpener(Opener opener) { opener_ = std::move(opener); }

void HyperlinkLabel::Follow() {
  // With an empty opener, following does nothing.
  if (opener_) opener_(target_);
}

// A click is a press and a release over the text, with the left button.
void HyperlinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  // The base class handles the release first.
  QLabel::mouseReleaseEvent(event);
  // The position is relative to the label, so a release after the pointer has left it does not
  // follow the link.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    Follow();
  }
}

}  // namespace vorlane
