// Row access to the 24-bit image a quantizer reads: top-down rows of blue, green, red.
#pragma once
#include <cstdint>
#include <functional>

struct TIEQuantSource {
  int width = 0;
  int height = 0;
  // Returns row y (0 = top). The pointer is valid only until the next call, as with
  // mapped-file storage, so never hold two rows at once.
  std::function<const uint8_t*(int y)> row;

  int64_t Pixels() const {
    return (width > 0 && height > 0 && row) ? static_cast<int64_t>(width) * height : 0;
  }
};
