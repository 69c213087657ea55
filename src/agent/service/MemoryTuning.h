#pragma once

// glibc's allocator set up for a small service that runs for weeks and is idle nearly all
// the time. Most of its resident memory is shared library pages; what it can keep small is
// its own heap.
class MemoryTuning
{
public:
    // At start, before any thread exists: every thread of the process shares the main arena.
    static void configure();
    // Hands the heap's free pages back to the system (after start-up, after a burst of work).
    static void release();
};
