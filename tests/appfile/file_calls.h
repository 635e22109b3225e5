// The save's file calls as the appfile tests see them: the test program is
// linked with write, fsync, rename, close and open wrapped
// (tests/CMakeLists.txt). Every call passes through until a test arms a
// kill (a step counted from 1) or a failure after the rename.
#pragma once

#include <cstdint>

// The process is killed at the step of that number (every write to a file,
// every flush, the rename and the moment right after it); 0: never.
void KillAtFileStep(int step);

// Which call fails, once, after a rename has succeeded.
enum class AfterRename : uint8_t { None, Close, OpenFolder, FlushFolder };
// The first such call after the next successful rename fails with `error`
// (a close still closes the handle, as Linux does).
void FailAfterRename(AfterRename call, int error);
