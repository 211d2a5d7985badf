// Portable bitmaps: P1 to P6 (PBM, PGM, PPM, ASCII and raw).
#pragma once

class TStream;
class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

// Whether the stream starts with a portable bitmap header of positive size.
bool IsPXM(TStream& stream);
// Bad input sets the abort flag. Samples with a maximum above 255 are two bytes in raw files;
// their high byte is taken.
void ReadPXM(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, bool paramsOnly, TProgressRec& progress);
// P4 for one-bit images, P5 for 8-bit grey, P6 otherwise; other bitmaps are not written.
void WritePXM(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
