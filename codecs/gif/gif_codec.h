// GIF: reads one chosen image of a GIF87a/89a file, writes one-image GIF89a files, counts
// images. The pixel data goes through the LZW plug-ins of the parameters record (else the
// process-wide defaults); without one, reading and writing end with the abort flag set.
#pragma once
#include <string>

class TStream;
class TIEBitmap;
class TIOParamsVals;
class TIEAlphaSlot;
struct TProgressRec;

// Reads image GifImageIndex. alphaMask: the slot that receives the transparency mask (unless
// noAlpha). imageCount and GifImageCount: the image descriptors met.
void ReadGIF(TStream& stream, TIEBitmap& bitmap, int& imageCount, bool noAlpha, TIEAlphaSlot* alphaMask,
             bool paramsOnly, TProgressRec& progress, TIOParamsVals& params);
void ReadGIF(const std::string& fileName, TIEBitmap& bitmap, int& imageCount, bool noAlpha, TIEAlphaSlot* alphaMask,
             TProgressRec& progress, TIOParamsVals& params);
void WriteGIF(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
void WriteGIF(const std::string& fileName, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
// Image descriptors from the stream position; 0 when it does not start with "GIF".
int CountGIFFrames(TStream& stream);
// 0 also when the file cannot be read.
int CountGIFFrames(const std::string& fileName);
