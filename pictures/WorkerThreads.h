#pragma once
// OpenCV's worker pool (TBB in the builds used here) starts its threads the first times work asks
// for them, and a thread it cannot start ends the process: when memory has run out, the next large
// picture step would end the editor instead of being refused with a message. The editor therefore
// has the pool start every thread it will ever use while memory is plentiful, before any picture
// work.

// Starts every worker of OpenCV's pool, once per process; later calls return at once.
void startEveryWorkerThread();
