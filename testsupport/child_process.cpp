// SPDX-License-Identifier: MIT
#include "testsupport/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

// The process's environment, which EnvironmentWith walks entry by entry to build the child's copy.
extern char** environ;

namespace vorlane {

namespace {

// Owns one posix_spawn_file_actions_t. It is destroyed only when init succeeded. Copying is
// deleted because two copies would destroy the same object twice.
class SpawnFileActions {
 public:
  SpawnFileActions() { ready_ = posix_spawn_file_actions_init(&actions_) == 0; }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
  ~SpawnFileActions() {
    if (ready_) posix_spawn_file_actions_destroy(&actions_);
  }

  bool Ready() const { return ready_; }
  posix_spawn_file_actions_t* Get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ready_ = false;
};

// Both ends close on exec; the child gets the write end through a dup2.
struct Pipe {
  Pipe() { ok = pipe2(ends, O_CLOEXEC) == 0; }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    CloseWriteEnd();
    if (ok) close(ends[0]);
  }
  // Setting the end to -1 after closing makes repeated calls harmless, so the destructor's own
  // call cannot close a descriptor number that was reused meanwhile.
  void CloseWriteEnd() {
    if (ok && ends[1] >= 0) close(ends[1]);
    ends[1] = -1;
  }
  int ends[2] = {-1, -1};
  bool ok = false;
};

// Copies the current environment without any entry whose name equals an extra's name exactly, then
// appends every extra. For {"HOME","/tmp/x"}, "HOME=/root" is dropped, "HOMEDIR=/a" is kept, and
// "HOME=/tmp/x" comes last.
std::vector<std::string> EnvironmentWith(const Environment& extra) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    bool replaced = false;
    for (const auto& [name, value] : extra) {
      replaced |= text.size() > name.size() && text[name.size()] == '=' &&
                  text.compare(0, name.size(), name) == 0;
    }
    if (!replaced) env.push_back(text);
  }
  for (const auto& [name, value] : extra) {
    std::string entry = name;
    entry += '=';
    entry += value;
    env.push_back(std::move(entry));
  }
  return env;
}

// The pointers point into the strings' own buffers, so `strings` must stay alive and unchanged
// while they are used. The final nullptr ends the list as posix_spawnp expects.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

pid_t Spawn(const std::vector<std::string>& argv, posix_spawn_file_actions_t* actions,
            const Environment& extraEnv) {
  // An empty argv or an empty program name fails here, before any spawn is tried.
  if (argv.empty() || argv.front().empty()) return -1;
  std::vector<std::string> args = argv;
  std::vector<std::string> env = EnvironmentWith(extraEnv);
  std::vector<char*> argp = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  pid_t pid = 0;
  // posix_spawnp reports failure through a nonzero return value rather than through errno.
  if (posix_spawnp(&pid, argp[0], actions, nullptr, argp.data(), envp.data()) != 0) return -1;
  return pid;
}

// Reads both pipes to their end, keeping at most `limit` bytes of each.
void DrainPipes(int outFd, int errFd, std::size_t limit, std::string& out, std::string& err) {
  // Waits with no timeout. A stream is done when read returns 0 (every write end is closed) or
  // fails with anything but EINTR. Setting its fd to -1 makes poll ignore that entry from then on.
  std::array<pollfd, 2> fds = {pollfd{outFd, POLLIN, 0}, pollfd{errFd, POLLIN, 0}};
  std::array<std::string*, 2> sinks = {&out, &err};
  int open = 2;
  char buffer[65536];
  while (open > 0) {
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        // room is what is left of the limit, clamped to zero. With limit 100, 90 bytes kept and 30
        // read, only 10 are appended.
        const std::size_t room = limit - std::min(limit, sinks[i]->size());
        sinks[i]->append(buffer, std::min(room, static_cast<std::size_t>(got)));
      } else if (got == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

pid_t SpawnChild(const std::vector<std::string>& argv, ChildOutput output,
                 const Environment& extraEnv, int standardInput) {
  SpawnFileActions actions;
  if (!actions.Ready()) return -1;
  if (standardInput >= 0) {
    posix_spawn_file_actions_adddup2(actions.Get(), standardInput, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  // kInherit adds no action, so the child keeps the caller's standard output and error.
  if (output == ChildOutput::kDiscard) {
    posix_spawn_file_actions_addopen(actions.Get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(actions.Get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  return Spawn(argv, actions.Get(), extraEnv);
}

int WaitForExit(pid_t pid) {
  int status = 0;
  // Retries when a signal interrupts the wait. Any other error gives -1.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const Environment& extraEnv,
                         std::size_t outputLimit) {
  ProcessResult result;
  Pipe out;
  Pipe err;
  SpawnFileActions actions;
  if (!out.ok || !err.ok || !actions.Ready()) return result;
  posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(actions.Get(), out.ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(actions.Get(), err.ends[1], STDERR_FILENO);
  const pid_t pid = Spawn(argv, actions.Get(), extraEnv);
  // The parent must drop its copies of the write ends. While it holds them, the reads in
  // DrainPipes never see end of file. This is also done when the spawn failed.
  out.CloseWriteEnd();
  err.CloseWriteEnd();
  if (pid < 0) return result;
  // Draining comes before waiting. Waiting first could hang on a child blocked writing to a full
  // pipe.
  DrainPipes(out.ends[0], err.ends[0], outputLimit, result.out, result.err);
  result.exitStatus = WaitForExit(pid);
  return result;
}

std::vector<std::string> PathFolders() {
  std::vector<std::string> folders;
  const char* path = std::getenv("PATH");
  if (path == nullptr) return folders;
  std::string folder;
  for (const char* c = path;; ++c) {
    if (*c != ':' && *c != '\0') {
      folder += *c;
      continue;
    }
    // Each ':' or the final '\0' closes one entry, and an empty entry becomes ".".
    // "/bin::/usr/bin:" gives "/bin", ".", "/usr/bin", ".".
    folders.push_back(folder.empty() ? std::string(".") : folder);
    folder.clear();
    if (*c == '\0') break;
  }
  return folders;
}

bool ProgramExists(const std::string& program) {
  if (program.empty()) return false;
  for (const std::string& folder : PathFolders()) {
    std::string candidate = folder;
    candidate += '/';
    candidate += program;
    // Returns at the first folder, in PATH order, where the candidate passes the
    // execute-permission check.
    if (access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace vorlane
