// JPEG 2000 reading and writing (JP2 files and raw J2K code streams) over OpenJPEG, bound
// directly to the library's streams.
#pragma once
#include <cstdint>

class TStream;
class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

// The container WriteJ2000 produces.
enum TIEJ2kFormat : uint8_t { ioJ2kFormatJP2, ioJ2kFormatJ2K };

// Signature tests; the stream position is restored.
bool IsJP2(TStream& stream);
bool IsJ2K(TStream& stream);

// Reads a JP2 file or J2K code stream (either signature) at the stream position into an
// ibf24RGB bitmap, or ibf1Bit for one 1-bit component. Failures set the aborting flag; nothing
// is raised for bad input. With paramsOnly only the headers are read.
void ReadJ2000(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, bool paramsOnly, TProgressRec& progress);

// Writes an ibf24RGB or ibf1Bit bitmap in the given container with the JPEG 2000 group of the
// parameters (an ibf1Bit bitmap sets BitsPerSample 1 and J2kColorSpace ioJ2kGrayScale).
void WriteJ2000(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, TIEJ2kFormat format,
                TProgressRec& progress);
