// An output file that takes its name only when it is complete: it is built in
// a new file beside its destination, put in place by a rename once closed, and
// deleted when the run fails or ends first. So a destination that exists is
// always whole, and a failed run leaves an older one as it was.
//
// The platform's temp-file services do the work (they also remove the file on
// an abnormal end); the record says which step the file is at.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

struct PendingOutput {
  std::string name;                     // the destination
  std::string tempName;                 // the file being built; empty when none
  dos::Handle handle = dos::kNoHandle;  // open on tempName until closed
  int status = dos::kSuccess;           // the DOS status of the step that failed last
};

// Each step says whether it worked; one that failed leaves its DOS status in
// `status`, for a message that names the cause.

// Creates the file beside `name`, open for writing. False when it cannot be
// created; nothing is pending then.
bool createPendingOutput(PendingOutput& output, std::string_view name);
// Closes the file. False when closing failed; the handle is gone either way.
bool closePendingOutput(PendingOutput& output);
// Renames the closed file over the destination. False when the rename failed;
// the file is still pending then, for discardPendingOutput.
bool commitPendingOutput(PendingOutput& output);
// Closes (errors ignored) and deletes whatever is pending. Does nothing before
// createPendingOutput or after commitPendingOutput, so an exit handler may
// call it at every end of the run.
void discardPendingOutput(PendingOutput& output);
