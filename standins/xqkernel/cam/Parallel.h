#pragma once
// Work spread over the processors: items handed out one at a time to a pool
// of threads that is joined before the call returns. The stop test is asked
// between items.

#include <cstddef>
#include <functional>

#include "standins/xqkernel/cam/Toolpath.h"

namespace xqk::cam {

// Calls work(i) once for every i below count, on up to the worker limit of
// threads. Answers false when the stop test ended it early. An exception
// thrown by a work item is rethrown here once every thread has stopped.
bool parallelFor(size_t count, const std::function<void(size_t)>& work, const StopTest& stop = {});
// As above on up to `threads` threads (0: one per processor, whatever the
// worker limit); false when the stop test stopped a worker.
bool parallelFor(size_t count, unsigned threads, const StopTest& stop,
                 const std::function<void(size_t)>& work);

// Threads parallelFor may use: 0 (the default) means one per processor.
void setWorkerLimit(unsigned limit);
unsigned getWorkerCount();

}  // namespace xqk::cam
