// Metafile import: the size rules, the raster and the parameters around the record players.
#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/metafile/metafile_codec.h"
#include "codecs/metafile/metafile_dc.h"
#include "codecs/metafile/metafile_frame.h"
#include "codecs/metafile/metafile_play.h"
#include "image/ie_bitmap.h"
#include "io/builtin_codecs.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/color.h"
#include "platform/stream.h"
#include "platform/vector_surface.h"
#include "platform/system_info.h"

namespace {

// Metafiles are read whole; beyond this a file is not a picture we should hold in memory.
constexpr int64_t kMaxMetafileBytes = int64_t{256} << 20;
// The drawing a metafile may ask for: every raster pixel painted this many times, plus this
// many pixels for each byte of the file.
constexpr double kWorkPerRasterPixel = 1024;
constexpr double kWorkPerFileByte = 1024;



bool ReadAll(TStream& stream, std::vector<uint8_t>& bytes, TProgressRec& progress) {
  const int64_t left = stream.Size() - stream.Position();
  if (left <= 0) {
    SetAborting(progress, "empty metafile");
    return false;
  }
  if (left > kMaxMetafileBytes) {
    SetAborting(progress, "metafile too large");
    return false;
  }
  bytes.resize(static_cast<size_t>(left));
  if (stream.Read(bytes.data(), left) != left) {
    SetAborting(progress, "metafile cut short");
    return false;
  }
  return true;
}

bool ProbeWith(TStream& stream, bool (*test)(const uint8_t*, size_t)) {
  uint8_t head[88];
  const int64_t got = stream.Read(head, sizeof head);
  return got > 0 && test(head, static_cast<size_t>(got));
}

}  // namespace

TPlayProgress::TPlayProgress(TProgressRec& rec, size_t total) : rec_(rec), total_(total) { rec_.per = 1; }

void TPlayProgress::At(size_t offset) {
  if (!rec_.fOnProgress || total_ == 0) return;
  const int percent = static_cast<int>(uint64_t{offset} * 100 / total_);
  if (percent == last_) return;
  last_ = percent;
  ReportProgress(rec_, percent);
}

bool MetafileImportSize(int naturalWidth, int naturalHeight, int& width, int& height) {
  int64_t w = width, h = height;
  if (w < 0 && h < 0) {
    w = naturalWidth;
    h = naturalHeight;
  } else if (w < 0) {
    w = naturalHeight != 0 ? h * naturalWidth / naturalHeight : 0;
  } else if (h < 0) {
    h = naturalWidth != 0 ? w * naturalHeight / naturalWidth : 0;
  }
  if (w <= 0 || h <= 0) return false;
  if (w > kMetafileMaxSide || h > kMetafileMaxSide) {
    if (w >= h) {
      h = h * kMetafileMaxSide / w;
      w = kMetafileMaxSide;
    } else {
      w = w * kMetafileMaxSide / h;
      h = kMetafileMaxSide;
    }
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

void ReadMetafile(TIEReadArgs& a) {
  if (!a.ParamsOnly && (a.MetaWidth == 0 || a.MetaHeight == 0)) return;
  std::vector<uint8_t> bytes;
  if (!ReadAll(a.Stream, bytes, a.Progress)) return;
  TMetafileFrame frame;
  const char* why = nullptr;
  const bool enhanced = LooksLikeEmf(bytes.data(), bytes.size());
  const bool ok = enhanced ? ParseEmfHeader(bytes.data(), bytes.size(), frame, why)
                           : ParseWmfHeader(bytes.data(), bytes.size(), frame, why);
  if (!ok) return SetAborting(a.Progress, why);

  int width = a.MetaWidth, height = a.MetaHeight;
  if (!MetafileImportSize(frame.NaturalWidth, frame.NaturalHeight, width, height))
    return SetAborting(a.Progress, "metafile size is zero");
  // The raster loses one pixel each way; playback still fills width x height, so the
  // last column and row fall outside it.
  const int rw = width - 1, rh = height - 1;
  if (rw < 1 || rh < 1) return SetAborting(a.Progress, "metafile raster would be empty");

  TIOParamsVals& p = a.Params;
  p.FileType = frame.Enhanced ? ftEMF : ftWMF;
  p.BitsPerSample = 8;
  p.SamplesPerPixel = 3;
  p.Width = rw;
  p.Height = rh;
  p.DpiX = DefaultDpiX;
  p.DpiY = DefaultDpiY;
  p.FreeColorMap();
  if (a.ParamsOnly) return;

  TVectorSurface surface(rw, rh, ColorRefToRgb(ColorToRGB(a.MetaBackground)));
  if (!surface.Ok()) return SetAborting(a.Progress, "metafile raster too large");
  {
    TMetafileDC dc(surface, frame, width, height);
    // Drawing may touch every pixel many times over, but not without limit: a few bytes of
    // records must not keep the player busy for minutes.
    dc.SetWorkBudget(kWorkPerRasterPixel * double(rw) * rh + kWorkPerFileByte * double(bytes.size()));
    if (frame.Enhanced) {
      PlayEmf(bytes.data(), bytes.size(), frame, dc, a.Progress);
    } else {
      PlayWmf(bytes.data(), bytes.size(), frame, dc, a.Progress);
    }
    // The rest of the picture is drawn; its text is not, and the caller is told.
    if (dc.MissedText() && !Aborted(a.Progress))
      SetAborting(a.Progress, "text needs a GUI application object (QGuiApplication), and there is none");
  }
  a.Bitmap.Allocate(rw, rh, ibf24RGB);
  if (!a.Bitmap.HasStorage()) return SetAborting(a.Progress, "metafile raster too large");
  for (int y = 0; y < rh; ++y) surface.CopyRowBGR(y, a.Bitmap.ScanLine(y));
}

bool ProbeWMF(TStream& stream) { return ProbeWith(stream, &LooksLikeWmf); }
bool ProbeEMF(TStream& stream) { return ProbeWith(stream, &LooksLikeEmf); }
