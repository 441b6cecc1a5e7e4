// SPDX-License-Identifier: MIT
#pragma once

#include "encoding/icu_converter.h"

namespace vorlane {

// The calling thread's converter for a code page: 65001 (UTF-8), 936 or 0 (GBK, the Windows
// table, with `?` as the substitute both ways). nullptr for any other code page, or when ICU
// cannot open the converter. ICU converters are not thread-safe, so each thread keeps its own.
IcuConverter* ThreadConverterFor(int codePage);

}  // namespace vorlane
