// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorlane {

// How the default handler for web pages is started without a shell: its desktop entry's Exec
// command, cut where its file or address placeholder begins, with the address added.

// The argument vector that opens `address` with the command of an Exec line: the command is cut
// off where its first placeholder (%u, %U, %f or %F, with or without an opening double quote)
// begins and the address follows as one more argument. Arguments that are only another field
// code (%i, %c, %k, ...) are dropped. Empty when no program is left to run.
std::vector<std::string> CommandForAddress(std::string_view execLine, const std::string& address);

// Splits a command into arguments by the quoting rules of desktop entries: blanks separate,
// double quotes group, and inside them a backslash takes the next character literally. "%%"
// stands for one "%".
std::vector<std::string> SplitExecCommand(std::string_view command);

// The value of the Exec key in the [Desktop Entry] group of a desktop file's contents, with the
// file format's escapes (\s, \n, \t, \r, \\) resolved. Empty when there is none.
std::string ExecLineOfDesktopEntry(std::string_view contents);

// The first "<dir>/applications/<desktopId>" that exists, in the order of the data dirs; empty
// when none does or the id is not a plain file name.
std::string FindDesktopFile(const std::string& desktopId, const std::vector<std::string>& dataDirs);

// The XDG data dirs: $XDG_DATA_HOME (or ~/.local/share) first, then $XDG_DATA_DIRS (or
// /usr/local/share and /usr/share).
std::vector<std::string> XdgDataDirs();

}  // namespace vorlane
