// SPDX-License-Identifier: MIT
#include "shell/non_visual_component.h"

namespace vorlane {

// As a QObject child of `parent`, it is deleted along with it.
NonVisualComponent::NonVisualComponent(const QString& name, QObject* parent) : QObject(parent) {
  setObjectName(name);
}

}  // namespace vorlane
