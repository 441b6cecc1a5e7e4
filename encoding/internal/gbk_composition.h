// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "encoding/internal/icu_converter.h"

namespace vorlane {

// Joins a base character and the combining marks after it into the precomposed character where
// `gbk` has one (e + U+0301 becomes U+00E9). Only such runs are composed: text without marks is
// left as it is, so characters that canonical composition would rewrite on their own (U+2126,
// U+FA0C) keep the encoding they have.
void ComposeMarkRunsForGbk(std::u16string& units, IcuConverter& gbk);

}  // namespace vorlane
