// ZIzaraRuDO loading: the per-format loaders and the steps every load shares.
#include <algorithm>
#include <cctype>
#include <memory>

#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/format_registry.h"
#include "io/image_io.h"
#include "io/extension_table.h"
#include "io/io_thread.h"
#include "io/stream_header.h"
#include "platform/errors.h"
#include "platform/stream.h"
#include "viewbase/ie_view.h"

// Which framing stream header, if any, a format's loader checks before decoding.
enum THeaderKind : uint8_t { hdrNone, hdrTIFF, hdrPCX, hdrJFIF };

struct ZIzaraRuDO::LoadSpec {
  TIEFileType type;
  bool alpha;        // the format carries transparency
  bool dpiFile;      // the file loader passes the resolution to the view
  bool dpiStream;    // the stream loader does
  THeaderKind header;
  // -1 is the default size. LoadByType overrides it with the caller's metafile size.
  int metaWidth = -1;
  int metaHeight = -1;
};

namespace {

TColor RGBToColor(const TIERGB& c) { return RGBColor(c.r, c.g, c.b); }
TIERGB ColorToTIERGB(TColor c) {
  const TColor rgb = ColorToRGB(c);
  return CreateRGB(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

}  // namespace

// Any type not listed, ftEMF included, gets the WMF spec. LoadCore then keeps an EMF type the
// reader sets. Formats with dpiStream false do not pass the resolution to the view on stream
// loads.
static ZIzaraRuDO::LoadSpec SpecFor(TIEFileType t) {
  switch (t) {
    case ftTIFF: return {ftTIFF, true, true, true, hdrTIFF};
    case ftGIF: return {ftGIF, true, true, false, hdrNone};
    case ftJPEG: return {ftJPEG, false, true, true, hdrJFIF};
    case ftPCX: return {ftPCX, false, true, true, hdrPCX};
    case ftBMP: return {ftBMP, true, true, false, hdrNone};
    case ftICO: return {ftICO, true, true, false, hdrNone};
    case ftCUR: return {ftCUR, true, true, false, hdrNone};
    case ftPNG: return {ftPNG, true, true, true, hdrNone};
    case ftTGA: return {ftTGA, true, true, false, hdrNone};
    case ftPXM: return {ftPXM, false, false, false, hdrNone};
    case ftJP2: return {ftJP2, false, true, true, hdrNone};
    case ftJ2K: return {ftJ2K, false, true, true, hdrNone};
    default: return {ftWMF, false, true, false, hdrNone};
  }
}

void ZIzaraRuDO::PrepareAlphaBeforeLoad(bool formatHasAlpha) {
  if (view_ != nullptr) {
    view_->RemoveAlphaChannel();
  } else {
    if (TIEMask* m = alpha_.Mask()) {
      // Without a view, an existing mask is resized to the bitmap and filled with 255 before
      // decoding.
      m->AllocateBits(iebitmap_->Width(), iebitmap_->Height(), 8);
      m->Fill(255);
    }
    iebitmap_->RemoveAlphaChannel();
  }
  // Formats without alpha leave alpha_ as it is, and the codec gets no alpha target.
  if (formatHasAlpha) alpha_.Borrow(view_ != nullptr && view_->HasAlphaChannel() ? view_->AlphaChannel() : nullptr);
}

void ZIzaraRuDO::FinishAlphaAfterLoad() {
  TIEMask* m = alpha_.Mask();
  if (!owns_bitmap_ && m != nullptr) {
    // For a bitmap this object does not own, the decoded mask is copied into the bitmap's own
    // alpha channel.
    if (TIEBitmap* a = iebitmap_->AlphaChannel()) a->CopyFromMask(m);
  }
  if (view_ != nullptr) {
    if (m != nullptr) {
      if (!view_->HasAlphaChannel()) {
        // Ownership moves from alpha_ to the view, then alpha_ borrows the same mask, so both
        // point at it and only the view frees it.
        std::unique_ptr<TIEMask> owned = alpha_.Release();
        TIEMask* given = owned ? owned.release() : nullptr;
        if (given != nullptr) {
          view_->SetAlphaChannel(given);  // the view takes ownership
          alpha_.Borrow(given);
        }
      }
    } else {
      view_->RemoveAlphaChannel();
    }
  } else if (alpha_.OwnsMask()) {
    alpha_.Borrow(nullptr);
  }
}

int ZIzaraRuDO::RunLoad(const LoadSpec& spec, const std::string* fileName, TStream* stream) {
  try {
    return LoadCore(spec, fileName, stream);
  } catch (...) {
    // Finish listeners are told even when the load throws, and the exception still reaches the
    // caller.
    FireFinishWork();
    throw;
  }
}

int ZIzaraRuDO::LoadCore(const LoadSpec& spec, const std::string* fileName, TStream* callerStream) {
  TProgressRec rec;
  BeginOperation(rec);
  if (iebitmap_ == nullptr) {
    FireFinishWork();
    return 0;
  }
  const TIEBuiltinCodec& codec = IEBuiltinCodec(spec.type);
  if (codec.Reader == nullptr) {
    // No codec for this format in this build: nothing is touched, the load just fails.
    ::SetAborting(rec, "no codec is installed for this format");
    EndOperation(rec);
    FireFinishWork();
    return 0;
  }
  RewrapAttached();
  params_->ClearMetadata();
  std::unique_ptr<TFileStream> file;
  // Opening the file may throw, which RunLoad passes on. Without a file name, callerStream must be
  // non-null.
  if (fileName != nullptr) file = std::make_unique<TFileStream>(*fileName, fmOpenRead);
  TStream& s = file ? *file : *callerStream;
  const bool isFile = file != nullptr;

  PrepareAlphaBeforeLoad(spec.alpha);

  // Stream headers frame an image inside a larger stream.
  const int64_t start = s.Position();
  const int64_t size = s.Size();
  int64_t after = -1;                                   // where to leave the stream afterwards
  // Example for PCX: a stream of 5000 bytes at position 1000 gives length 4000.
  int64_t length = isFile ? size : 0;                   // BMP: 0 lets the file header decide
  if (spec.type == ftPCX) length = size - start;
  bool skip_codec = false;
  // The JFIF header is always checked for JPEG. TIFF and PCX headers are checked only when
  // stream_headers_ is on.
  if (spec.header == hdrJFIF || (stream_headers_ && spec.header != hdrNone)) {
    TIEStreamHeader h;
    const bool got = ReadStreamHeader(s, h);
    const std::string sig = got ? HeaderSignature(h) : std::string();
    // Example: start 100, Length 500 and size 612 fit, since 100 + 12 + 500 = 612.
    const bool fits = got && start + 12 + static_cast<int64_t>(h.Length) <= size;
    switch (spec.header) {
      case hdrTIFF:
        if (sig != "TIFF" || !fits) {
          ::SetAborting(rec, "bad TIFF stream header");
          skip_codec = true;
        } else {
          // after marks the byte past the framed image, so a following image in the same stream
          // can be read next.
          after = start + 12 + h.Length;
        }
        break;
      case hdrPCX:
        if (!got || std::string(h.Signature, 3) != "PCX") {
          ::SetAborting(rec, "bad PCX stream header");
          skip_codec = true;
        } else if (sig != "PCX2") {
          s.Seek(start + 4, soBeginning);  // the older 4-byte header
          length = size;
        } else if (!fits) {
          ::SetAborting(rec, "PCX stream header runs past the end");
          skip_codec = true;
        } else {
          length = h.Length;
          after = start + 12 + h.Length;
        }
        break;
      case hdrJFIF:
        // The fifth signature byte must be zero. Otherwise the bytes are a plain JPEG, and the
        // stream is rewound past the header read.
        if (got && sig == "JFIF" && h.Signature[4] == 0) {
          if (!fits) {
            ::SetAborting(rec, "JPEG stream header runs past the end");
            skip_codec = true;
          } else {
            after = start + 12 + h.Length;
          }
        } else {
          s.Seek(start, soBeginning);
        }
        break;
      default: break;
    }
  }
  if (skip_codec) {
    EndOperation(rec);
    FireFinishWork();
    return 0;
  }

  // The PNG codec gets the current background in this parameter, and the value left there becomes
  // the new background below.
  if (spec.type == ftPNG) params_->PngBackground = ColorToTIERGB(Background());
  TIEReadArgs args{s, *iebitmap_, *params_, false, rec};
  args.Alpha = spec.alpha ? &alpha_ : nullptr;
  args.Length = length;
  args.MetaWidth = spec.metaWidth;
  args.MetaHeight = spec.metaHeight;
  args.MetaBackground = Background();
  codec.Reader(args);

  if (spec.alpha) FinishAlphaAfterLoad();
  switch (spec.type) {
    // A transparent GIF takes its transparent colour as the background; otherwise its stated
    // background colour.
    case ftGIF: SetBackground(RGBToColor(params_->GifTransparent ? params_->GifTransparentColor : params_->GifBackground)); break;
    case ftPNG: SetBackground(RGBToColor(params_->PngBackground)); break;
    case ftJPEG: ApplyJpegMetadata(); break;
    default: break;
  }
  if (auto_adjust_dpi_) AdjustDPI();
  params_->FileName = isFile ? *fileName : std::string();
  if (spec.type == ftWMF) {
    // The WMF spec keeps an EMF type set by the reader and falls back to WMF for anything else.
    if (params_->FileType != ftWMF && params_->FileType != ftEMF) params_->FileType = ftWMF;
  } else {
    params_->FileType = spec.type;
  }
  if (view_ != nullptr && (isFile ? spec.dpiFile : spec.dpiStream)) view_->SetDpi(params_->DpiX, params_->DpiY);
  Update();
  if (after >= 0) s.Seek(after, soBeginning);
  EndOperation(rec);
  FireFinishWork();
  // The codec's image count is returned. The early exits above return 0.
  return args.ImageCount;
}

int ZIzaraRuDO::LoadByType(TIEFileType type, const std::string* fileName, TStream* stream, int metaW, int metaH) {
  LoadSpec spec = SpecFor(type);
  spec.metaWidth = metaW;
  spec.metaHeight = metaH;
  return RunLoad(spec, fileName, stream);
}
