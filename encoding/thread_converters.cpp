// SPDX-License-Identifier: MIT
#include "encoding/thread_converters.h"

#include "encoding/code_page.h"

namespace vorlane {
namespace {

// ICU's table that matches the Windows one: 0x80 is the euro sign, the user-defined areas decode
// to private-use characters. glibc's GBK lacks some two thousand of its sequences.
constexpr const char* kGbkTableName = "windows-936-2000";
constexpr const char* kUtf8Name = "UTF-8";

struct ThreadConverters {
  IcuConverter utf8;
  IcuConverter gbk;
};

IcuConverter OpenGbk() {
  IcuConverter converter = IcuConverter::Open(kGbkTableName);
  converter.SubstituteQuestionMarks();
  return converter;
}

// Opened on first use; a converter that failed to open is tried again on the next call.
IcuConverter* Opened(IcuConverter& slot, IcuConverter (*open)()) {
  if (!slot) slot = open();
  return slot ? &slot : nullptr;
}

}  // namespace

IcuConverter* ThreadConverterFor(int codePage) {
  thread_local ThreadConverters converters;
  switch (codePage) {
    case kCodePageUtf8:
      return Opened(converters.utf8, [] { return IcuConverter::Open(kUtf8Name); });
    case kCodePageGbk:
    case kCodePageAnsi:
      return Opened(converters.gbk, OpenGbk);
    default:
      return nullptr;
  }
}

}  // namespace vorlane
