// Hints to the kernel about large memory blocks.
#pragma once
#include <cstddef>

// Asks for huge pages behind a large, not yet touched block (a decoded picture): a 24-MP image
// then costs a few dozen page faults instead of eighteen thousand. Small blocks are left alone.
void AdviseHugePages(void* block, size_t bytes);
