// TIFF LZW strip coders with the shapes of the TIFF LZW plug-in slots: codes of 9 to 12 bits,
// most significant bit first, widening one code early; the decoder also reads the old
// least-significant-first variant (a stream that starts 0x00 with bit 0 of the next byte set).
#pragma once
#include <cstdint>

class TStream;

// One row per call from the strip at input (the same pointer and byte count for every row of
// the strip); answers rowBytes bytes held by *stateRef, or null when the codes run out, end or
// are invalid before the row is complete. A call with null input and 0 bytes releases the state.
const uint8_t* TiffLzwDecompress(const uint8_t* input, int64_t inputBytes, int rowBytes, void** stateRef);
// Appends the codes of one row to the stream (a clear code first); a call with a null row and
// 0 bytes writes the pending string, the end code and the last partial byte, and releases the state.
void TiffLzwCompress(const uint8_t* row, int rowBytes, TStream& stream, void** stateRef);
