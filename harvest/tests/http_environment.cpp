// SPDX-License-Identifier: MIT
// The HTTP layer is initialised once per process, before any worker makes a request.
#include <gtest/gtest.h>

#include "web/http_lifecycle.h"

namespace {

class HttpEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { vorlane::HttpGlobalInit(); }
};

[[maybe_unused]] ::testing::Environment* const httpEnvironment =
    ::testing::AddGlobalTestEnvironment(new HttpEnvironment);

}  // namespace
