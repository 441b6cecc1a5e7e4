// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vorlane::bench {

// A made-up advertisement of a second-hand car in UTF-8, about 2 KB, whose contact block names
// `name` and a telephone number made from `id`.
std::string AdvertisementPage(const std::string& name, int id);

}  // namespace vorlane::bench
