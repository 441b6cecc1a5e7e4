// SPDX-License-Identifier: MIT
#include "web/internal/automatic_cookie_store.h"

#include <array>
#include <string_view>

#include "web/internal/curl_handles.h"
#include "web/internal/text_ops.h"

namespace vorlane {

namespace {

// libcurl's mark for HttpOnly cookies; it is stripped before keying, so the flag does not change
// which cookie a line names.
constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";

// Fields 0 (domain), 1 (tail match), 2 (path) and 5 (name) of a cookie-file line.
std::array<std::string_view, 6> LeadingFields(std::string_view line) {
  // A line with fewer than six tab-separated fields gives all-empty fields, so its key is empty:
  // "a\tb" finds no tab at index 1, and 2 is not 6. Fields after the sixth are left unread.
  std::array<std::string_view, 6> fields{};
  for (std::size_t index = 0; index < fields.size(); ++index) {
    const auto tab = line.find('\t');
    fields[index] = line.substr(0, tab);
    if (tab == std::string_view::npos) {
      return index + 1 == fields.size() ? fields : std::array<std::string_view, 6>{};
    }
    line.remove_prefix(tab + 1);
  }
  return fields;
}

std::map<std::string, std::string> ByKey(const std::vector<std::string>& lines) {
  std::map<std::string, std::string> keyed;
  for (const auto& line : lines) {
    std::string key = CookieLineKey(line);
    // Lines without a key are skipped; when two lines share a key, the later one wins.
    if (!key.empty()) keyed[std::move(key)] = line;
  }
  return keyed;
}

}  // namespace

std::string CookieLineKey(const std::string& line) {
  auto [domain, tailMatch, path, secure, expiry, name] = LeadingFields(line);
  if (domain.starts_with(kHttpOnlyPrefix)) domain.remove_prefix(kHttpOnlyPrefix.size());
  if (domain.empty() || name.empty()) return {};
  // Only the domain is lowered: "Example.com" and "example.com" key alike, while path and name
  // keep their case.
  std::string key = ToLowerAscii(Text(domain));
  for (const std::string_view field : {tailMatch, path, name}) {
    key += '\t';
    key += field;
  }
  return key;
}

std::vector<std::string> AutomaticCookieStore::Lines() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> lines;
  lines.reserve(lines_.size());
  for (const auto& [key, line] : lines_) lines.push_back(line);
  return lines;
}

void AutomaticCookieStore::MergeChanges(const std::vector<std::string>& given,
                                        const std::vector<std::string>& kept) {
  // Both maps are built before the lock is taken, so parsing does not hold it.
  const auto before = ByKey(given);
  const auto after = ByKey(kept);
  std::lock_guard lock(mutex_);
  for (const auto& [key, line] : after) {
    const auto old = before.find(key);
    // Unchanged lines are not written, so a newer line stored by another transfer is not
    // overwritten with this transfer's stale copy.
    if (old == before.end() || old->second != line) lines_[key] = line;
  }
  for (const auto& [key, line] : before) {
    if (after.contains(key)) continue;
    const auto stored = lines_.find(key);
    // Removes only when the store still holds exactly the line this transfer was given.
    if (stored != lines_.end() && stored->second == line) lines_.erase(stored);
  }
}

AutomaticCookieStore& TheAutomaticCookieStore() {
  // Never destroyed: a worker may still be finishing a request while statics are torn down.
  static auto* const store = new AutomaticCookieStore;
  return *store;
}

CURLcode FillCookieEngine(CURL* easy, const std::vector<std::string>& lines) {
  // An empty cookie file switches the engine on without reading any file.
  CURLcode code = curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
  for (const auto& line : lines) {
    // Stops at the first failing call and returns its code; later lines are not added.
    if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_COOKIELIST, line.c_str());
  }
  return code;
}

std::optional<std::vector<std::string>> CookieEngineLines(CURL* easy) {
  curl_slist* list = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &list) != CURLE_OK) return std::nullopt;
  std::vector<std::string> lines;
  // Owns the list so it is freed on return, after each item's text has been copied out.
  const CurlList owner(list);
  for (const curl_slist* item = list; item != nullptr; item = item->next) {
    lines.emplace_back(item->data);
  }
  return lines;
}

}  // namespace vorlane
