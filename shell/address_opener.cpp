// SPDX-License-Identifier: MIT
#include "shell/address_opener.h"

#include <gio/gio.h>

#include <QDesktopServices>
#include <QString>
#include <QUrl>
#include <memory>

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
  // No application is registered as the default for text/html, so there is nothing to start.
  if (!handler) return false;
  // A one-element list on the stack: zeroing it leaves next and prev null, and its data borrows
  // the address's buffer, which lives until the call returns.
  GList uris = {};
  uris.data = const_cast<char*>(address.c_str());
  GError* rawError = nullptr;
  const bool started = g_app_info_launch_uris(handler.get(), &uris, nullptr, &rawError);
  // Taking the error here frees it on failure; its message is dropped, and only whether the launch
  // started reaches the caller.
  std::unique_ptr<GError, GErrorRelease> error(rawError);
  return started;
}

void OpenAddress(const std::string& address) {
  // GIO is tried only when Qt reports that nothing could be started.
  if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(address)))) {
    OpenWithWebPageHandler(address);
  }
}

bool OpenFileWithDesktop(const std::string& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace vorlane
