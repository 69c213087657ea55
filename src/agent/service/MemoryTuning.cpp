#include "MemoryTuning.h"

#include <malloc.h>

void MemoryTuning::configure()
{
    // Without a limit glibc gives every thread that allocates an arena of its own (up to
    // eight per core), and an arena keeps the memory freed in it. The agent's threads are few,
    // brief and light (the lookup of the console's name, SQLite's) and never
    // contend: one arena serves them all, and its free memory can be handed back in one place.
    ::mallopt(M_ARENA_MAX, 1);
}

void MemoryTuning::release()
{
    ::malloc_trim(0);
}
