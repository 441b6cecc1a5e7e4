// SPDX-License-Identifier: MIT
#include "shell/process_output.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "common/child_process.h"

namespace vorlane {

namespace {

// Owns one descriptor and closes it on Reset or destruction; a move leaves the source at -1, so
// exactly one owner ever closes it.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { Reset(); }

  int Get() const { return fd_; }
  void Reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The actions are destroyed only if their initialisation succeeded.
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

// Reads to the end, keeping at most `limit` bytes: the child must never block on a full pipe.
std::string ReadAll(int fd, std::size_t limit) {
  std::string output;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    // A read cut short by a signal is retried rather than taken as the end.
    if (got < 0 && errno == EINTR) continue;
    // Zero means every write end is closed; any other error also ends the reading.
    if (got <= 0) break;
    // Once the limit is reached, room is zero and reads go on only to drain the pipe: with limit
    // 65536, 65000 bytes kept and 4096 read, only 536 are appended.
    const std::size_t room = limit - output.size();
    output.append(buffer, std::min(room, std::size_t(got)));
  }
  return output;
}

}  // namespace

std::string ProcessOutput(const std::vector<std::string>& argv, std::size_t limit) {
  int ends[2];
  // With close-on-exec, neither end of the pipe survives into the child's program except the one
  // duplicated onto its standard output.
  if (pipe2(ends, O_CLOEXEC) != 0) return {};
  FileDescriptor readEnd(ends[0]);
  FileDescriptor writeEnd(ends[1]);

  SpawnFileActions actions;
  // The child's standard output becomes the pipe's write end and its standard error is sent to
  // /dev/null; a failure in either setup starts no child.
  if (!actions.Ready() ||
      posix_spawn_file_actions_adddup2(actions.Get(), writeEnd.Get(), STDOUT_FILENO) != 0 ||
      posix_spawn_file_actions_addopen(actions.Get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0) !=
          0) {
    return {};
  }
  const pid_t pid = SpawnChild(argv, actions.Get());
  // A negative pid means no child was started.
  if (pid < 0) return {};
  // The parent must drop its own write end before reading, or the read would never see end of file
  // while the parent still held a writer.
  writeEnd.Reset();
  // Reading to the end comes before the wait, so a child writing more than the pipe holds can
  // finish.
  std::string output = ReadAll(readEnd.Get(), limit);
  return WaitForExit(pid) == 0 ? output : std::string();
}

}  // namespace vorlane
