// The PNG codec over libpng: probe, reader and writer.
#pragma once
#include <stdexcept>

class TStream;
class TIEBitmap;
class TIEMask;
class TIEAlphaSlot;
class TIOParamsVals;
struct TProgressRec;

// Raised by the writer when libpng cannot create the file.
class EInvalidGraphic : public std::runtime_error {
 public:
  EInvalidGraphic() : std::runtime_error("Error on creating PNG") {}
};

// True when the next 8 bytes are the PNG signature; the stream is moved back by what was read.
bool IsPNG(TStream& stream);

// Reads a PNG image. composeOnBackground blends transparency against a background inside
// libpng and makes no mask; otherwise the alpha goes into alphaMask's 8-bit mask (created when
// the slot is empty). Failures set the abort flag only; exceptions of the stream pass through.
void ReadPNG(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, bool composeOnBackground,
             TIEAlphaSlot* alphaMask, bool paramsOnly, TProgressRec& progress);

// Writes bitmap as PNG. alphaMask may be null. libpng errors raise EInvalidGraphic; a stream
// that takes fewer bytes than given sets the abort flag.
void WritePNG(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, TIEMask* alphaMask,
              TProgressRec& progress);
