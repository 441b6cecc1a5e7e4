// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <any>
#include <memory>

namespace vorlane {

// A component of the window without a window of its own (`Excel程序1`, `Excel工作簿1`,
// `通用对话框1`): a named child of the window that can hold the object doing its work, so that
// the object lives exactly as long as the window.
class NonVisualComponent final : public QObject {
  Q_OBJECT

 public:
  NonVisualComponent(const QString& name, QObject* parent);

  template <typename T>
  void Attach(std::shared_ptr<T> object) {
    attached_ = std::move(object);
  }

  // The attached object, or null when none of that type is attached.
  template <typename T>
  T* Attached() const {
    const auto* object = std::any_cast<std::shared_ptr<T>>(&attached_);
    return object != nullptr ? object->get() : nullptr;
  }

 private:
  std::any attached_;
};

}  // namespace vorlane
