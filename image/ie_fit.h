// The size a picture takes fitted into an area, keeping its proportions.
#pragma once
#include <algorithm>
#include <cstdint>

// pw x ph fitted into cw x ch (each side at least 1). Exact integer arithmetic: the limiting
// side comes out at the area's size, never one short.
inline void IEFitInto(int pw, int ph, int cw, int ch, int& w, int& h) {
  if (static_cast<int64_t>(ch) * pw <= static_cast<int64_t>(cw) * ph) {
    h = ch;
    w = static_cast<int>(static_cast<int64_t>(pw) * ch / ph);
  } else {
    w = cw;
    h = static_cast<int>(static_cast<int64_t>(ph) * cw / pw);
  }
  w = std::max(1, w);
  h = std::max(1, h);
}
