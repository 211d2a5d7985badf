// Truevision TGA: colour-mapped, true-colour and grey images, uncompressed or run-length
// encoded, with the TGA 2.0 extension area and footer.
#pragma once

class TStream;
class TIEBitmap;
class TIEMask;
class TIEAlphaSlot;
class TIOParamsVals;
struct TProgressRec;

// Whether the 18-byte header is plausible (TGA has no magic number); files that start like a
// portable bitmap ("P1".."P6" and a separator) are not claimed.
bool IsTGA(TStream& stream);
// alphaMask receives the alpha of 32-bit images with 8 alpha bits unless noAlpha (it may then
// be null). Bad input sets the abort flag; rows decoded before the fault stay.
void ReadTGA(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, bool noAlpha, TIEAlphaSlot* alphaMask,
             bool paramsOnly, TProgressRec& progress);
// Writes nothing for bitmaps other than ibf24RGB and ibf1Bit. alphaMask may be null.
void WriteTGA(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, TIEMask* alphaMask, TProgressRec& progress);
