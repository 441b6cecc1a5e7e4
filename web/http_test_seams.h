// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

// Seams for tests only: the program never calls these.
namespace vorlane {

// Shorter time-outs, so that a stalled server test takes seconds (the stall time counts in whole
// seconds, at least 1).
void SetHttpTimeoutsForTesting(std::chrono::milliseconds connect, std::chrono::seconds stall);

// A lower body cap, so that the cut can be shown without serving 256 MiB.
void SetMaxBodyBytesForTesting(std::size_t maxBodyBytes);

// Trusts the certificates in this PEM file for https (a self-signed test server); the empty
// path goes back to the system's store alone.
void TrustCaFileForTesting(const std::string& pemFile);

// Time-outs, body cap and trust back to the program's own.
void RestoreHttpSettingsForTesting();

// Lifts AbortAllTransfers, which is otherwise final for the process.
void ResetAbortForTesting();

}  // namespace vorlane
