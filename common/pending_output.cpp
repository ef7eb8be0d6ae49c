/*
 * Carries an output file from creation through close to commit, or to discard from whichever step
 * was reached. The handle and tempName fields hold the state: each is cleared once there is
 * nothing left to close or delete.
 */
#include "common/pending_output.h"

bool createPendingOutput(PendingOutput& output, std::string_view name) {
  output.name = std::string(name);
  if (dos::createTempBeside(output.name, output.handle, output.tempName) != dos::kSuccess) {
    output.handle = dos::kNoHandle;
    output.tempName.clear();
    return false;
  }
  return true;
}

bool closePendingOutput(PendingOutput& output) {
  const dos::Handle handle = output.handle;
  // Cleared before the result is known, so discardPendingOutput does not close the handle again.
  output.handle = dos::kNoHandle;
  return dos::closeFile(handle) == dos::kSuccess;
}

bool commitPendingOutput(PendingOutput& output) {
  if (dos::commitTemp(output.tempName, output.name) != dos::kSuccess) return false;
  output.tempName.clear();
  return true;
}

void discardPendingOutput(PendingOutput& output) {
  if (output.handle != dos::kNoHandle) {
    dos::closeFile(output.handle);
    output.handle = dos::kNoHandle;
  }
  if (!output.tempName.empty()) {
    dos::discardTemp(output.tempName);
    output.tempName.clear();
  }
}
