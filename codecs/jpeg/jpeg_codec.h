// JPEG/JFIF reading and writing over libjpeg (version 62 interface), through the library's
// streams, with scaled decoding and the file's APPn and COM markers kept in the parameters.
#pragma once
#include <cstdint>
#include <stdexcept>

#include "image/ie_types.h"

class TStream;
class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

// Raised by WriteJPEG when libjpeg meets a fatal error (the aborting flag is set first).
class EIEJpegException : public std::runtime_error {
 public:
  EIEJpegException() : std::runtime_error("Jpeg corrupted file") {}
};

// Absolute position of the first FF D8 FF starting within the next 100 bytes, or -1; the
// stream position is restored.
int64_t FindJPEGStart(TStream& stream);

// Reads the image at the stream position into an ibf24RGB bitmap (greyscale files too).
// Failures set the aborting flag and keep the rows decoded so far; nothing is raised for bad
// input. With paramsOnly only the header is read.
void ReadJPEG(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, bool paramsOnly, TProgressRec& progress);

// Writes an ibf24RGB or ibf1Bit bitmap (other formats through a 24-bit copy) with the JPEG
// group of the parameters; a fatal libjpeg error sets the aborting flag and raises
// EIEJpegException, a short write only sets the flag.
void WriteJPEG(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

// Adobe-style CMYK (inverted samples, 255 = no ink) to and from RGB.
TIERGB JpegCMYKToRGB(const uint8_t* cmyk);
void JpegRGBToCMYK(const TIERGB& rgb, uint8_t* cmyk);
