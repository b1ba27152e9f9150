#pragma once
// Letting a helper process yield the cores to the window.

#include <QtGlobal>

namespace reading {

// Lowers the scheduling priority of every thread of process `pid` (and so of
// the threads and processes it starts later). It cannot be raised again.
void LowerProcessPriority(qint64 pid);

}  // namespace reading
