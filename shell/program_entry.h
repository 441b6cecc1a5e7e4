// SPDX-License-Identifier: MIT
#pragma once

namespace vorlane {

// The process entry: the run directory becomes the current directory, the shared state is set
// up, ExitCleanup is registered, the main window is shown centred and events are handled until
// it is closed; then the workers are ended. Takes no command line; returns 0.
int ProgramEntry();

}  // namespace vorlane
