// The lock of a plan: one process at a time may run a folder's plan (plan it,
// run its batch file, clean it up). The lock is held on a file of the plan
// for as long as the process keeps it, and the system lets it go at any end of
// the process, kill -9 included, so no lock outlives its holder. A process
// that finds it taken learns who holds it: the holder writes one line into
// the file, its process number and what it is doing.
//
// One form for every host, plan_lock.cpp: the lock is the table's (an flock
// on POSIX, a byte-range lock on Windows), so a test can make the open or the
// lock fail.
#pragma once

#include <string>
#include <string_view>

namespace dos {

struct PlanLock {
  int handle = -1;  // the platform's own
};

// Who holds a lock that could not be taken.
struct PlanLockHolder {
  bool held = false;  // another process holds it
  long process = 0;   // its process number; 0 when it cannot be told
  std::string doing;  // what it wrote ("INDEX.BAT"); empty when it cannot be told
};

// Takes the lock on the file NAME (a DOS name; created when missing, its
// content otherwise kept until the lock is taken), without waiting, and
// writes this process's number and `doing` into it. 0 when taken; 5 with
// `holder` filled in when another process holds it; the status of the open
// or create otherwise. A lock this process already holds through another
// PlanLock counts as held by another.
int takePlanLock(std::string_view name, std::string_view doing, PlanLock& lock,
                 PlanLockHolder& holder);

// Lets the lock go (nothing when it is not held). The file stays.
void releasePlanLock(PlanLock& lock);

}  // namespace dos
