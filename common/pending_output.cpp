/*
 * Takes an output file from creation through closing to its final name. The handle and tempName in
 * the record are the state the steps share: each is cleared once its resource is dealt with, so
 * discardPendingOutput acts on what is left. Closing must come before committing.
 */
#include "common/pending_output.h"

bool createPendingOutput(PendingOutput& output, std::string_view name) {
  output.name = std::string(name);
  output.direct = false;
  output.status = dos::isSpecialFile(output.name, output.direct);
  if (output.status == dos::kSuccess) {
    output.status = output.direct
                        ? dos::openFile(output.name, dos::Access::write, output.handle)
                        : dos::createTempBeside(output.name, output.handle, output.tempName);
  }
  if (output.status != dos::kSuccess) {
    output.handle = dos::kNoHandle;
    output.tempName.clear();
    return false;
  }
  return true;
}

bool closePendingOutput(PendingOutput& output) {
  const dos::Handle handle = output.handle;
  // Cleared before the result is known, so that discardPendingOutput does not close the same
  // handle again after a failed close.
  output.handle = dos::kNoHandle;
  const int status = dos::closeFile(handle);
  if (status != dos::kSuccess) output.status = status;
  return status == dos::kSuccess;
}

bool commitPendingOutput(PendingOutput& output) {
  if (output.direct) return true;
  const int status = dos::commitTemp(output.tempName, output.name);
  if (status != dos::kSuccess) {
    output.status = status;
    return false;
  }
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
