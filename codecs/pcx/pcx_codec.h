// PCX images: monochrome, 4-bit (one plane or four bit planes), 256 colours with the palette
// after the image, 24-bit in three planes; uncompressed or run-length encoded.
#pragma once
#include <cstdint>

class TStream;
class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

// byteCount: bytes of PCX data from the current position (0 or less: up to the stream's end).
// Bad input sets the abort flag; rows decoded before the fault stay.
void ReadPCX(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, bool paramsOnly, TProgressRec& progress,
             int64_t byteCount);
void WritePCX(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
