// Windows and OS/2 device-independent bitmaps (".bmp", ".dib", ".rle").
#pragma once
#include <cstdint>

class TStream;
class TIEBitmap;
class TIOParamsVals;
class TIEAlphaSlot;
struct TProgressRec;

// Reads one BMP from the stream's current position into an ibf1Bit (1-bit files) or ibf24RGB
// bitmap and fills Params. Length is the BMP's byte length inside the stream (0: the file
// header's size); it bounds the run-length data. Bad input sets Aborting through Progress; a
// file cut short keeps the rows it holds. Alpha (may be null) receives an 8-bit mask when the
// file has an alpha bit field.
void ReadBMP(TStream& Stream, TIEBitmap& Bitmap, int64_t Length, bool ParamsOnly, TProgressRec& Progress,
             TIOParamsVals& Params, TIEAlphaSlot* Alpha = nullptr);

// Writes one BMP at the stream's current position from an ibf1Bit or ibf24RGB bitmap, at 1, 4,
// 8 or 24 bits as Params say, with the header kind and compression of Params' BMP group.
void WriteBMP(TStream& Stream, TIEBitmap& Bitmap, TIOParamsVals& Params, TProgressRec& Progress);
