// SPDX-License-Identifier: MIT
#pragma once

#include <curl/curl.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The process's automatic cookie store: one for all threads, kept by us under a lock.
//
// libcurl does not support one cookie engine used by concurrent threads, locks or not. So each
// transfer gets a cookie engine of its own, filled from this store before it runs, and what the
// transfer changed is merged back when it ends: two transfers that run at once keep each
// other's cookies.
namespace vorlane {

// Cookies as libcurl's cookie-file lines (domain, tail match, path, secure, expiry, name,
// value, separated by tabs), one per domain, path and name.
class AutomaticCookieStore {
 public:
  std::vector<std::string> Lines() const;

  // `given` are the lines a transfer was filled with, `kept` what its engine held at its end:
  // a line it added or changed replaces the store's, a cookie it dropped (expired or deleted)
  // leaves the store unless another transfer has changed it meanwhile.
  void MergeChanges(const std::vector<std::string>& given, const std::vector<std::string>& kept);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> lines_;  // by CookieLineKey, guarded by mutex_
};

// The one store of the process.
AutomaticCookieStore& TheAutomaticCookieStore();

// What identifies a cookie-file line's cookie: domain, tail match, path and name. Empty for a
// line that is not one.
std::string CookieLineKey(const std::string& line);

// Switches the transfer's own cookie engine on and fills it with `lines`.
CURLcode FillCookieEngine(CURL* easy, const std::vector<std::string>& lines);

// The lines the transfer's cookie engine holds now; none when libcurl cannot list them, so that
// a failed listing is never taken for cookies the transfer dropped.
std::optional<std::vector<std::string>> CookieEngineLines(CURL* easy);

}  // namespace vorlane
