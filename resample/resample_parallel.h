// Splitting rows between the two cores without changing any result.
#pragma once
#include <functional>

// Runs body(begin, end) over the rows 0 .. n - 1, then report(k) for every k in ascending order
// once row k is done (report may be empty). With parallel set and more than one thread allowed,
// each band of rows is split between two threads; report always runs on the calling thread.
void RunRows(int n, bool parallel, const std::function<void(int, int)>& body, const std::function<void(int)>& report);
