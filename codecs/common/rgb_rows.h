// Row helpers for 24-bit pixels shared by the codecs and tools.
#pragma once
#include <cstdint>

// Red, green, blue pixels to blue, green, red (the same exchange both ways) from src into a
// separate row dst, `pixels` pixels of 3 bytes.
void IESwapRedBlueRow(const uint8_t* src, uint8_t* dst, int pixels);
