#pragma once

#include <sys/types.h>

namespace qm::test {

// The process's state letter from /proc, or 0 when it is gone.
char processState(pid_t pid);

// Whether the process runs: neither gone nor a zombie.
bool isRunning(pid_t pid);

// Waits a little (up to 2 s) for a process that is not ours to stop running:
// a killed one is gone once its parent has reaped it.
bool endsSoon(pid_t pid);

} // namespace qm::test
