// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "common/text_types.h"

namespace vorlane::test {

// UTF-8 test text as the GBK text the program holds, converted by glibc's iconv: a reference
// independent of the encoding module. Empty when the text does not convert.
Text Gbk(std::string_view utf8);

}  // namespace vorlane::test
