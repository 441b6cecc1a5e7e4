// SPDX-License-Identifier: MIT
#include "export/user_folders.h"

#include <glib.h>

#include <algorithm>

namespace vorlane {

namespace {

// GLib owns the strings it hands out; an absent one is left out.
void AddFolder(std::vector<std::string>& folders, const gchar* folder) {
  if (folder == nullptr || *folder == '\0') return;
  std::string path(folder);
  // "/home/u/" and "/home/u" are the same folder; the root stays "/".
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (std::find(folders.begin(), folders.end(), path) == folders.end()) folders.push_back(path);
}

}  // namespace

std::vector<std::string> UserFoldersForExport() {
  std::vector<std::string> folders;
  AddFolder(folders, g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS));
  AddFolder(folders, g_get_home_dir());
  AddFolder(folders, g_get_tmp_dir());
  return folders;
}

}  // namespace vorlane
