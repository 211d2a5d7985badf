// The resize cores behind the public members, on planes.
#pragma once
#include <cstdint>
#include <functional>

#include "resample/resample.h"
#include "resample/resample_planes.h"

// Filtered two-pass resize with a kernel filter (rfTriangle..rfLinear). Answers false when
// nothing was written (a degenerate source, an invalid plane, or memory that cannot be had).
bool FilteredResize(const TSourcePlane& src, const TTargetPlane& dst, TResampleFilter filter, void* sender,
                    const TIEProgressEvent& progress);
// Fast linear resize; same answer.
bool FastLinearResize(const TSourcePlane& src, const TTargetPlane& dst, void* sender,
                      const TIEProgressEvent& progress);

// Instruction sets the 24-bit horizontal pass uses: 0 plain loops, 1 SSE4.1, 2 AVX2, 3 AVX-512
// with byte permutes and byte dot products. Starts at
// the best the processor has; a request above that is lowered to it. Results do not depend on
// it; tests and benchmarks set it to compare the paths.
int ResampleSimdLevel();
void SetResampleSimdLevel(int level);
