// The one place where each built-in codec plugs in its reader, writer, probe and counter.
// The I/O component reaches built-in formats only through this table; an empty slot makes
// the format's loaders and savers end with Aborting set.
#pragma once
#include <cstdint>
#include <memory>

#include "io/codec_types.h"
#include "io/file_types.h"
#include "platform/color.h"

class TIEMask;

// The alpha mask slot of a read: a mask borrowed from the view, or one the codec created.
class TIEAlphaSlot {
 public:
  TIEAlphaSlot() = default;
  ~TIEAlphaSlot();
  TIEAlphaSlot(const TIEAlphaSlot&) = delete;
  TIEAlphaSlot& operator=(const TIEAlphaSlot&) = delete;

  TIEMask* Mask() const { return mask_; }
  // The slot's mask, created empty (no plane) when there is none; the slot owns what it creates.
  TIEMask& Ensure();
  // Puts a borrowed mask (or null) into the slot, freeing a mask the slot owned.
  void Borrow(TIEMask* mask);
  bool OwnsMask() const { return owned_ != nullptr; }
  // Hands an owned mask over to the caller (null when the mask is borrowed or absent).
  std::unique_ptr<TIEMask> Release();

 private:
  TIEMask* mask_ = nullptr;
  std::unique_ptr<TIEMask> owned_;
};

// Everything a built-in reader gets. Unless ParamsOnly, the reader allocates Bitmap (ibf1Bit
// for bilevel images, ibf24RGB otherwise) and writes every row; it fills Params; failures set
// the abort flag through Progress and never raise for ordinary bad input.
struct TIEReadArgs {
  TStream& Stream;
  TIEBitmap& Bitmap;
  TIOParamsVals& Params;
  bool ParamsOnly;
  TProgressRec& Progress;
  TIEAlphaSlot* Alpha = nullptr;  // formats with transparency only
  int64_t Length = 0;             // BMP, PCX: bytes of the image (0: take it from the file)
  int MetaWidth = -1;             // metafiles: the requested size
  int MetaHeight = -1;
  TColor MetaBackground = 0;      // metafiles: the colour the raster is filled with first
  int ImageCount = 0;             // out: pages (TIFF) or frames (GIF) found in the file
};

struct TIEWriteArgs {
  TStream& Stream;
  TIEBitmap& Bitmap;
  TIOParamsVals& Params;
  TProgressRec& Progress;
  TIEMask* Alpha = nullptr;  // TGA and PNG: the mask to write, may be null
};

using TIEBuiltinReader = void (*)(TIEReadArgs& args);
using TIEBuiltinWriter = void (*)(TIEWriteArgs& args);
// Answers whether the stream holds the format; the caller restores the position.
using TIEBuiltinProbe = bool (*)(TStream& stream);
// Pages or frames in the stream (TIFF, GIF); the caller restores the position.
using TIEBuiltinCounter = int (*)(TStream& stream);

struct TIEBuiltinCodec {
  TIEBuiltinReader Reader = nullptr;
  TIEBuiltinWriter Writer = nullptr;
  TIEBuiltinProbe Probe = nullptr;
  TIEBuiltinCounter Counter = nullptr;
};

// Installs the codec of one built-in type (1..14); called by each codec library's installer.
void IEInstallBuiltinCodec(TIEFileType type, const TIEBuiltinCodec& codec);
// The codec of a built-in type; all members null while none is installed.
const TIEBuiltinCodec& IEBuiltinCodec(TIEFileType type);

// Reads an EXIF block (a JPEG APP1 payload) into the parameters' EXIF group; answers whether
// it held EXIF data. Installed by the TIFF codec, which owns the directory reader.
using TIEExifBlockReader = bool (*)(const uint8_t* block, int64_t length, TIOParamsVals& params);
extern TIEExifBlockReader IEExifBlockReader;

// Plays a metafile (WMF or EMF) from the stream onto Bitmap at MetaWidth x MetaHeight (negative:
// from the metafile's proportions) over MetaBackground, and fills Params. Installed by the
// metafile codec; while it is null ZIzaraRuDO::ImportMetafile ends with Aborting set.
extern TIEBuiltinReader IEMetafileImporter;
