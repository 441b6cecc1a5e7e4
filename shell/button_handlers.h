// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace vorlane {

// What the five buttons of the main window do when clicked; an empty handler does nothing.
struct ButtonHandlers {
  std::function<void()> onStart;   // 按钮_线程替换
  std::function<void()> onPause;   // 按钮_线程挂起
  std::function<void()> onResume;  // 按钮_线程恢复
  std::function<void()> onStop;    // 按钮_结束线程
  std::function<void()> onExport;  // 按钮_导出数据
};

}  // namespace vorlane
