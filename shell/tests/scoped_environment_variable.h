// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

namespace vorlane::test {

// Sets an environment variable of the process for as long as it lives, and gives back what it
// found, or its absence, when it ends: a test that fails cannot leave it to the tests after it.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(const char* name, const QByteArray& value)
      : name_(name),
        found_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
    qputenv(name_, value);
  }
  ~ScopedEnvironmentVariable() {
    if (found_) {
      qputenv(name_, *found_);
    } else {
      qunsetenv(name_);
    }
  }
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  const char* name_;
  std::optional<QByteArray> found_;
};

}  // namespace vorlane::test
