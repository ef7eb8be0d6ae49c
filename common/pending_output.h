// An output file that takes its name only when it is complete: it is built in
// a new file beside its destination, put in place by a rename once closed, and
// deleted when the run fails or ends first. So a destination that exists is
// always whole, and a failed run leaves an older one as it was.
//
// The platform's temp-file services do the work (they also remove the file on
// an abnormal end); the record says which step the file is at. A destination
// that a rename would replace is written directly instead: a device or a FIFO
// (the null device of a timing run, say) stays what it is. A symbolic link
// stays too: the file it points to is the one replaced.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

struct PendingOutput {
  std::string name;                     // the destination
  std::string tempName;                 // the file being built; empty when none
  dos::Handle handle = dos::kNoHandle;  // open on tempName (or name) until closed
  bool direct = false;                  // written to the destination itself, a device
  int status = dos::kSuccess;           // the DOS status of the step that failed last
};

// Each step says whether it worked; one that failed leaves its DOS status in
// `status`, for a message that names the cause.

// Creates the file beside `name`, open for writing, or opens a device or FIFO
// `name` for writing. False when it cannot be created or opened; nothing is
// pending then.
bool createPendingOutput(PendingOutput& output, std::string_view name);
// Closes the file. False when closing failed; the handle is gone either way.
bool closePendingOutput(PendingOutput& output);
// Renames the closed file over the destination (nothing to do for a device).
// False when the rename failed; the file is still pending then, for
// discardPendingOutput.
bool commitPendingOutput(PendingOutput& output);
// Closes (errors ignored) and deletes whatever is pending. Does nothing before
// createPendingOutput or after commitPendingOutput, so an exit handler may
// call it at every end of the run.
void discardPendingOutput(PendingOutput& output);
