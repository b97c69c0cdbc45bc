// Counts calls of the global operator new, so a benchmark can show that its timed loop
// does not allocate.
#pragma once

#include <cstdint>

uint64_t AllocationCount();
