// PackBits run-length coding (TIFF compression 32773).
#pragma once
#include <cstdint>
#include <vector>

// Fills row with rowBytes bytes from in[cursor..size); output past rowBytes is dropped.
// False when the data end before the row is full.
bool PackBitsDecodeRow(const uint8_t* in, int64_t size, int64_t& cursor, uint8_t* row, int64_t rowBytes);

// Appends the PackBits form of n bytes.
void EncodePackBits(const uint8_t* row, int64_t n, std::vector<uint8_t>& out);
