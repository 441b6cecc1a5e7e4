// SPDX-License-Identifier: MIT
#include "shell/desktop_entry_command.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vorlane {

namespace {

// These four characters separate arguments and are trimmed from each line of a desktop file.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsAddressPlaceholder(char code) {
  return code == 'u' || code == 'U' || code == 'f' || code == 'F';
}

// Where the command is cut: at the first address placeholder, or at its opening quote.
std::size_t CutPosition(std::string_view execLine) {
  // Stopping one short of the end keeps i + 1 in range, so a lone trailing '%' is never taken as a
  // placeholder.
  for (std::size_t i = 0; i + 1 < execLine.size(); ++i) {
    if (execLine[i] != '%') continue;
    // "%%" is stepped over as a pair, so in "echo %%u" the 'u' does not start a placeholder.
    if (execLine[i + 1] == '%') {
      ++i;
      continue;
    }
    if (!IsAddressPlaceholder(execLine[i + 1])) continue;
    // For "browser %u" this returns 8; for `browser "%u"` the quote at 8 is returned, so the cut
    // command has no quote left open.
    return i > 0 && execLine[i - 1] == '"' ? i - 1 : i;
  }
  return execLine.size();
}

bool IsFieldCode(const std::string& argument) {
  // Exactly two characters, so a lone "%" stays an argument, and "%%" is a literal percent rather
  // than a field code.
  return argument.size() == 2 && argument[0] == '%' && argument[1] != '%';
}

// "%%" is a literal percent sign in every argument.
std::string ResolvePercents(const std::string& argument) {
  std::string resolved;
  for (std::size_t i = 0; i < argument.size(); ++i) {
    resolved += argument[i];
    // "100%%" becomes "100%", and "%%%" becomes "%%".
    if (argument[i] == '%' && i + 1 < argument.size() && argument[i + 1] == '%') ++i;
  }
  return resolved;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string UnescapeValue(std::string_view value) {
  std::string result;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash as the last character has nothing to escape and is kept.
    if (value[i] != '\\' || i + 1 == value.size()) {
      result += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's':
        result += ' ';
        break;
      case 'n':
        result += '\n';
        break;
      case 't':
        result += '\t';
        break;
      case 'r':
        result += '\r';
        break;
      case '\\':
        result += '\\';
        break;
      // An unknown escape keeps its backslash, so the Exec quoting's own escapes, such as a
      // backslash before a quote, reach SplitExecCommand unchanged.
      default:
        result += '\\';
        result += value[i];
    }
  }
  return result;
}

std::string EnvironmentOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  // A variable that is set but empty counts as unset.
  return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

void AppendSplitAtColons(const std::string& list, std::vector<std::string>& dirs) {
  std::size_t start = 0;
  // Empty pieces are skipped: "/x::/y:" gives "/x" and "/y", and the last pass, at start == size,
  // adds nothing.
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find(':', start), list.size());
    if (end > start) dirs.push_back(list.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

std::vector<std::string> CommandForAddress(std::string_view execLine, const std::string& address) {
  std::vector<std::string> argv;
  // The cut comes before splitting: `browser --new "%u"` is split as `browser --new ` and gives
  // "browser" and "--new".
  for (std::string& argument : SplitExecCommand(execLine.substr(0, CutPosition(execLine)))) {
    if (!IsFieldCode(argument)) argv.push_back(ResolvePercents(argument));
  }
  // An Exec line that starts with its placeholder, or holds only field codes, leaves no program.
  if (argv.empty()) return {};
  // The address is one argument of its own, whatever it holds.
  argv.push_back(address);
  return argv;
}

std::vector<std::string> SplitExecCommand(std::string_view command) {
  std::vector<std::string> arguments;
  std::string current;
  // Kept apart from `current` being empty, so that `a "" b` still gives three arguments, the
  // middle one empty.
  bool inArgument = false;
  bool quoted = false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < command.size()) {
        current += command[++i];
      } else {
        current += c;
      }
    } else if (IsBlank(c)) {
      if (inArgument) arguments.push_back(std::move(current));
      current.clear();
      inArgument = false;
    } else {
      inArgument = true;
      // A quote inside a word joins onto it: `x"y z"` is the one argument "xy z".
      if (c == '"') {
        quoted = true;
      } else {
        current += c;
      }
    }
  }
  // An unclosed quote still yields what it gathered.
  if (inArgument) arguments.push_back(std::move(current));
  return arguments;
}

std::string ExecLineOfDesktopEntry(std::string_view contents) {
  bool inMainGroup = false;
  while (!contents.empty()) {
    // A last line without a newline runs to the end of the contents.
    const std::size_t end = std::min(contents.find('\n'), contents.size());
    const std::string_view line = TrimBlanks(contents.substr(0, end));
    contents.remove_prefix(std::min(end + 1, contents.size()));
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Only this exact header opens the main group; any later group, such as a desktop action,
      // closes it, so that group's Exec is ignored.
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inMainGroup || equals == std::string_view::npos) continue;
    // The first Exec key in the main group wins; the key is trimmed, so "Exec = x" matches, while
    // "Exec[de]" does not.
    if (TrimBlanks(line.substr(0, equals)) == "Exec") {
      return UnescapeValue(TrimBlanks(line.substr(equals + 1)));
    }
  }
  return {};
}

std::string FindDesktopFile(const std::string& desktopId,
                            const std::vector<std::string>& dataDirs) {
  // An id with a slash, or "." or "..", could name something outside the applications directory.
  if (desktopId.empty() || desktopId.find('/') != std::string::npos || desktopId == "." ||
      desktopId == "..") {
    return {};
  }
  for (const std::string& dir : dataDirs) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / "applications" / desktopId;
    // A failed check, for example for lack of permission, counts as not found instead of throwing.
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate.string();
  }
  return {};
}

std::vector<std::string> XdgDataDirs() {
  std::vector<std::string> dirs;
  const std::string home = EnvironmentOr("HOME", "");
  // Without HOME and without XDG_DATA_HOME no user data dir is listed.
  const std::string dataHome =
      EnvironmentOr("XDG_DATA_HOME", home.empty() ? std::string() : home + "/.local/share");
  if (!dataHome.empty()) dirs.push_back(dataHome);
  AppendSplitAtColons(EnvironmentOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), dirs);
  return dirs;
}

}  // namespace vorlane
