// ZIzaraRuDO: the per-format loaders, dispatch by extension, type and content, registry
// loads, parameter-only reads and content detection.
#include <cmath>
#include <cstring>
#include <memory>

#include "image/ie_bitmap.h"
#include "io/extension_table.h"
#include "io/format_registry.h"
#include "io/image_io.h"
#include "io/io_thread.h"
#include "platform/errors.h"
#include "platform/stream.h"
#include "viewbase/ie_view.h"

// Each loader first offers its work to a background thread (stand-alone bitmaps in AsyncMode).
#define ZX_FILE_LOADER(Name, Type)                                                              \
  void ZIzaraRuDO::Name(const std::string& FileName) {                                          \
    if (HandOffToThread(TIEIOThread::kFileProc, [this, FileName] { Name(FileName); })) return;  \
    LoadByType(Type, &FileName, nullptr);                                                       \
  }
// The lambda holds the stream by reference, so the caller's stream must stay alive until a
// handed-off load has run.
#define ZX_STREAM_LOADER(Name, Type)                                                             \
  void ZIzaraRuDO::Name(TStream& Stream) {                                                       \
    if (HandOffToThread(TIEIOThread::kStreamProc, [this, &Stream] { Name(Stream); })) return;    \
    LoadByType(Type, nullptr, &Stream);                                                          \
  }

// Each line expands to one loader. The loader either hands the call to the background thread or
// runs LoadByType for that type and discards the image count.
ZX_FILE_LOADER(LoadFromFileJPEG, ftJPEG)
ZX_STREAM_LOADER(LoadFromStreamJPEG, ftJPEG)
ZX_FILE_LOADER(LoadFromFilePCX, ftPCX)
ZX_STREAM_LOADER(LoadFromStreamPCX, ftPCX)
ZX_FILE_LOADER(LoadFromFileBMP, ftBMP)
ZX_STREAM_LOADER(LoadFromStreamBMP, ftBMP)
ZX_FILE_LOADER(LoadFromFileICO, ftICO)
ZX_STREAM_LOADER(LoadFromStreamICO, ftICO)
ZX_FILE_LOADER(LoadFromFileCUR, ftCUR)
ZX_STREAM_LOADER(LoadFromStreamCUR, ftCUR)
ZX_FILE_LOADER(LoadFromFilePNG, ftPNG)
ZX_STREAM_LOADER(LoadFromStreamPNG, ftPNG)
ZX_FILE_LOADER(LoadFromFileTGA, ftTGA)
ZX_STREAM_LOADER(LoadFromStreamTGA, ftTGA)
ZX_FILE_LOADER(LoadFromFilePXM, ftPXM)
ZX_STREAM_LOADER(LoadFromStreamPXM, ftPXM)
ZX_FILE_LOADER(LoadFromFileJP2, ftJP2)
ZX_STREAM_LOADER(LoadFromStreamJP2, ftJP2)
ZX_FILE_LOADER(LoadFromFileJ2K, ftJ2K)
ZX_STREAM_LOADER(LoadFromStreamJ2K, ftJ2K)

#undef ZX_FILE_LOADER
#undef ZX_STREAM_LOADER

int ZIzaraRuDO::LoadFromFileTIFF(const std::string& FileName) {
  // TIFF and GIF loaders return the image count that LoadCore reports, or 0 when it bails out
  // early. They return -1 when the work is handed to the background thread, because no count
  // exists yet.
  if (HandOffToThread(TIEIOThread::kFileFunc, [this, FileName] { LoadFromFileTIFF(FileName); })) return -1;
  return LoadByType(ftTIFF, &FileName, nullptr);
}

int ZIzaraRuDO::LoadFromStreamTIFF(TStream& Stream) {
  if (HandOffToThread(TIEIOThread::kStreamFunc, [this, &Stream] { LoadFromStreamTIFF(Stream); })) return -1;
  return LoadByType(ftTIFF, nullptr, &Stream);
}

int ZIzaraRuDO::LoadFromFileGIF(const std::string& FileName) {
  if (HandOffToThread(TIEIOThread::kFileFunc, [this, FileName] { LoadFromFileGIF(FileName); })) return -1;
  return LoadByType(ftGIF, &FileName, nullptr);
}

int ZIzaraRuDO::LoadFromStreamGIF(TStream& Stream) {
  if (HandOffToThread(TIEIOThread::kStreamFunc, [this, &Stream] { LoadFromStreamGIF(Stream); })) return -1;
  return LoadByType(ftGIF, nullptr, &Stream);
}

// Width and Height reach the codec as MetaWidth and MetaHeight. The dispatch helpers pass -1, -1,
// the same values LoadSpec uses by default.
void ZIzaraRuDO::LoadFromFileWMF(const std::string& FileName, int Width, int Height) {
  if (HandOffToThread(TIEIOThread::kFileSizeProc, [=, this] { LoadFromFileWMF(FileName, Width, Height); })) return;
  LoadByType(ftWMF, &FileName, nullptr, Width, Height);
}

namespace {

// Calls the per-format file loader of a built-in type (1..14).
void LoadFileOfType(ZIzaraRuDO& io, TIEFileType t, const std::string& name) {
  // Any type without a case, such as ftUnknown or a registry type, falls through to default and
  // does nothing. ftEMF shares the WMF loader.
  switch (t) {
    case ftTIFF: io.LoadFromFileTIFF(name); break;
    case ftGIF: io.LoadFromFileGIF(name); break;
    case ftJPEG: io.LoadFromFileJPEG(name); break;
    case ftPCX: io.LoadFromFilePCX(name); break;
    case ftBMP: io.LoadFromFileBMP(name); break;
    case ftICO: io.LoadFromFileICO(name); break;
    case ftCUR: io.LoadFromFileCUR(name); break;
    case ftPNG: io.LoadFromFilePNG(name); break;
    case ftWMF:
    case ftEMF: io.LoadFromFileWMF(name, -1, -1); break;
    case ftTGA: io.LoadFromFileTGA(name); break;
    case ftPXM: io.LoadFromFilePXM(name); break;
    case ftJP2: io.LoadFromFileJP2(name); break;
    case ftJ2K: io.LoadFromFileJ2K(name); break;
    default: break;
  }
}

}  // namespace

void ZIzaraRuDO::LoadFromFile(const std::string& FileName) {
  // With no bitmap or an empty name this returns without setting aborting_ or an abort reason.
  if (iebitmap_ == nullptr || FileName.empty()) return;
  // Extensions of the built-in formats take this branch. Every other extension goes to the
  // registry below.
  const TIEFileType t = IELoaderForExtension(FileName);
  if (t != ftUnknown) {
    // The retry below needs the first attempt's outcome: run both on one background thread.
    if (HandOffToThread(TIEIOThread::kFileProc, [this, FileName] { LoadFromFile(FileName); })) return;
    LoadFileOfType(*this, t, FileName);
    // Files often carry the wrong extension (a PNG saved as .jpg): when the extension's reader
    // refuses the file and its content is another format, that format's reader loads it.
    if (aborting_) {
      // Passing false detects by content alone; passing true would return ftUnknown whenever
      // content and extension disagree. Example: a PNG named photo.jpg gives t = ftJPEG, the JPEG
      // reader aborts, content = ftPNG, and LoadFromFilePNG loads it.
      const TIEFileType content = FindFileFormat(FileName, false);
      // No retry when the content matches the extension's type, since the same reader would refuse
      // again. None for a .wmf holding an EMF either, since one loader handles both.
      if (content != ftUnknown && content != t && !(t == ftWMF && content == ftEMF))
        LoadFileOfType(*this, content, FileName);
    }
    return;
  }
  // Clearing first means a failed registry lookup leaves no stale name, type or metadata from an
  // earlier load.
  params_->FileName.clear();
  params_->FileType = ftUnknown;
  params_->ClearMetadata();
  std::string ext = IELowerExtension(FileName);
  // The registry key is the lower-cased extension with its leading dot dropped.
  if (!ext.empty()) ext.erase(0, 1);
  TIEFormatEntry* e = ext.empty() ? nullptr : FindFormatByExtension(ext);
  if (e == nullptr || e->Reader == nullptr) {
    aborting_ = true;
    abort_reason_ = "unknown file extension";
    return;
  }
  // RegistryLoad hands itself to the background thread, so this branch needs no hand-off of its
  // own.
  RegistryLoad(FileName, e->FileType);
}

void ZIzaraRuDO::LoadFromFileFormat(const std::string& FileName, TIEFileType FileType) {
  // Built-in types go through their own loaders, which do their own hand-off.
  if (FileType >= ftTIFF && FileType <= ftJ2K) {
    LoadFileOfType(*this, FileType, FileName);
    return;
  }
  const TIEFormatEntry* e = FindFormatByType(FileType);
  // This check runs before the hand-off, so a missing reader is reported on the calling thread,
  // synchronously.
  if (e == nullptr || e->Reader == nullptr) {
    aborting_ = true;
    abort_reason_ = "no reader for this file type";
    return;
  }
  if (HandOffToThread(TIEIOThread::kFileTypeProc, [=, this] { LoadFromFileFormat(FileName, FileType); })) return;
  RegistryLoad(FileName, FileType);
}

void ZIzaraRuDO::RegistryLoad(const std::string& FileName, int32_t type) {
  if (HandOffToThread(TIEIOThread::kFileProc, [=, this] { RegistryLoad(FileName, type); })) return;
  // The entry is looked up again inside the operation. If it is gone, or no bitmap is attached,
  // nothing is loaded and no abort reason is set.
  Operate([&](TProgressRec& rec) {
    const TIEFormatEntry* e = FindFormatByType(type);
    if (iebitmap_ != nullptr && e != nullptr && e->Reader != nullptr) {
      RewrapAttached();
      TFileStream fs(FileName, fmOpenRead);
      // Name and type are set before the reader runs, so the reader already sees them.
      params_->FileName = FileName;
      params_->FileType = static_cast<TIEFileType>(type);
      // false asks for a full decode. ParamsCore passes true for parameter-only reads.
      e->Reader(fs, *iebitmap_, *params_, false, rec);
      if (auto_adjust_dpi_) AdjustDPI();
      // The view receives the resolution only after AdjustDPI, so it shows the adjusted values.
      if (view_ != nullptr) view_->SetDpi(params_->DpiX, params_->DpiY);
      Update();
    }
  });
}

void ZIzaraRuDO::LoadFromStream(TStream& Stream) {
  if (HandOffToThread(TIEIOThread::kStreamProc, [this, &Stream] { LoadFromStream(Stream); })) return;
  // FindStreamFormat puts the stream back where it found it, so the chosen loader starts at the
  // same position.
  LoadFromStreamFormat(Stream, FindStreamFormat(Stream));
}

void ZIzaraRuDO::LoadFromStreamFormat(TStream& Stream, TIEFileType FileType) {
  // ftWMF and ftEMF have no case here. Like ftUnknown, they need a registry entry, or the load
  // aborts with "no reader for this stream".
  switch (FileType) {
    case ftTIFF: LoadFromStreamTIFF(Stream); return;
    case ftGIF: LoadFromStreamGIF(Stream); return;
    case ftJPEG: LoadFromStreamJPEG(Stream); return;
    case ftPCX: LoadFromStreamPCX(Stream); return;
    case ftBMP: LoadFromStreamBMP(Stream); return;
    case ftICO: LoadFromStreamICO(Stream); return;
    case ftCUR: LoadFromStreamCUR(Stream); return;
    case ftPNG: LoadFromStreamPNG(Stream); return;
    case ftTGA: LoadFromStreamTGA(Stream); return;
    case ftPXM: LoadFromStreamPXM(Stream); return;
    case ftJP2: LoadFromStreamJP2(Stream); return;
    case ftJ2K: LoadFromStreamJ2K(Stream); return;
    default: break;
  }
  const TIEFormatEntry* e = FindFormatByType(FileType);
  if (e == nullptr || e->Reader == nullptr) {
    aborting_ = true;
    abort_reason_ = "no reader for this stream";
    return;
  }
  if (HandOffToThread(TIEIOThread::kStreamTypeProc, [this, &Stream, FileType] { LoadFromStreamFormat(Stream, FileType); }))
    return;
  Operate([&](TProgressRec& rec) {
    if (iebitmap_ != nullptr) {
      RewrapAttached();
      params_->ClearMetadata();
      e->Reader(Stream, *iebitmap_, *params_, false, rec);
      if (auto_adjust_dpi_) AdjustDPI();
      // A stream has no file name. The type is recorded after the reader runs, unlike
      // RegistryLoad, which sets it before.
      params_->FileName.clear();
      params_->FileType = FileType;
      if (view_ != nullptr) view_->SetDpi(params_->DpiX, params_->DpiY);
      Update();
    }
  });
}

void ZIzaraRuDO::ApplyJpegMetadata() {
  TIEMarkerList& m = params_->JpegMarkers;
  // IndexOf returns a negative value when the marker is absent, and then that block is skipped.
  const int iptc = m.IndexOf(237);
  if (iptc >= 0) params_->IPTC.ReadBlock(m.MarkerData(iptc), static_cast<size_t>(m.MarkerLength(iptc)));
  const int exif = m.IndexOf(225);
  // EXIF decides the resolution when the JFIF header gave none (unit 0) or a placeholder 1 x 1.
  const bool noJfifDpi = params_->JpegDensityUnit == 0 || (params_->DpiX == 1 && params_->DpiY == 1);
  // The && order runs the EXIF reader whenever the marker exists, so the EXIF fields are filled
  // even when the JFIF resolution is kept.
  if (exif >= 0 && IEExifBlockReader != nullptr &&
      IEExifBlockReader(m.MarkerData(exif), m.MarkerLength(exif), *params_) && noJfifDpi &&
      params_->ExifXResolution > 0 && params_->ExifYResolution > 0) {
    // Unit 3 gives values per centimetre, scaled by 2.54 to per inch. Example: 118.11 × 2.54 =
    // 299.9994, which trunc makes 299 and not 300.
    const double f = params_->ExifResolutionUnit == 3 ? 2.54 : 1.0;
    params_->DpiX = static_cast<int32_t>(std::trunc(params_->ExifXResolution * f));
    params_->DpiY = static_cast<int32_t>(std::trunc(params_->ExifYResolution * f));
  }
}

// ---- parameter-only reads

void ZIzaraRuDO::ParamsCore(TStream& stream, TIEFileType type) {
  TProgressRec rec;
  // The reader aborts through this pointer, so its abort lands in aborting_, which the callers
  // test afterwards.
  rec.Aborting = &aborting_;
  // EMF is read by the WMF codec.
  const TIEBuiltinCodec& codec = IEBuiltinCodec(type == ftEMF ? ftWMF : type);
  if (type >= ftTIFF && type <= ftJ2K && codec.Reader != nullptr) {
    TIEBitmap scratch;  // never allocated: parameter-only reads decode no pixels
    TIEReadArgs args{stream, scratch, *params_, true, rec};
    // BMP and PCX readers get the bytes left in the stream. Example: size 1000 at position 200
    // gives Length 800. Other formats get 0.
    args.Length = (type == ftBMP || type == ftPCX) ? stream.Size() - stream.Position() : 0;
    codec.Reader(args);
    if (type == ftJPEG) ApplyJpegMetadata();
  } else if (const TIEFormatEntry* e = FindFormatByType(type); e != nullptr && e->Reader != nullptr && type > ftJ2K) {
    TIEBitmap scratch;
    e->Reader(stream, scratch, *params_, true, rec);
  } else {
    ::SetAborting(rec, "no reader for this file type");
  }
  EndOperation(rec);
}

void ZIzaraRuDO::ParamsFromFileFormat(const std::string& FileName, TIEFileType FileType) {
  params_->FileType = FileType;
  params_->ClearMetadata();
  // The abort state is reset first, so afterwards aborting_ reflects this read alone.
  aborting_ = false;
  abort_reason_.clear();
  try {
    TFileStream fs(FileName, fmOpenRead);
    ParamsCore(fs, FileType);
  } catch (...) {
    aborting_ = true;
    if (abort_reason_.empty()) abort_reason_ = "cannot read the file";
  }
  // On abort the type becomes ftUnknown, but the file name is recorded either way, and
  // FireFinishWork always runs.
  if (aborting_) params_->FileType = ftUnknown;
  params_->FileName = FileName;
  FireFinishWork();
}

void ZIzaraRuDO::ParamsFromFile(const std::string& FileName) {
  try {
    // With VerifyExtension true, a file whose content does not match its extension is read as
    // ftUnknown.
    ParamsFromFileFormat(FileName, FindFileFormat(FileName, true));
  } catch (...) {
    params_->FileType = ftUnknown;
  }
}

void ZIzaraRuDO::ParamsFromStreamFormat(TStream& Stream, TIEFileType FileType) {
  params_->FileType = FileType;
  params_->ClearMetadata();
  aborting_ = false;
  abort_reason_.clear();
  try {
    ParamsCore(Stream, FileType);
  } catch (...) {
    // Unlike the file variant, an exception leaves abort_reason_ empty, and no file name is set.
    aborting_ = true;
  }
  if (aborting_) params_->FileType = ftUnknown;
  FireFinishWork();
}

// FindStreamFormat restores the position, so the parameters are read from where the stream stood.
void ZIzaraRuDO::ParamsFromStream(TStream& Stream) { ParamsFromStreamFormat(Stream, FindStreamFormat(Stream)); }

// ---- content detection

namespace {

// The first bytes as a string that ends at the first zero byte, at most maxChars long.
std::string LeadingText(const uint8_t* b, size_t n, size_t maxChars) {
  // The text stops at n, at maxChars or at the first zero byte. Example: "JFIF" followed by 0
  // gives "JFIF", but "JFIFX" gives "JFIFX", so with maxChars 5 a signature only matches when a
  // zero byte or the end follows it.
  size_t len = 0;
  while (len < n && len < maxChars && b[len] != 0) ++len;
  return std::string(reinterpret_cast<const char*>(b), len);
}

}  // namespace

TIEFileType ZIzaraRuDO::FindStreamFormat(TStream& Stream) {
  const int64_t pos = Stream.Position();
  // Size checks below compare against the bytes left, not the whole stream.
  const int64_t size = Stream.Size() - pos;  // what lies ahead of the image's position
  TIEFileType result = ftUnknown;
  auto restore = [&] { Stream.Seek(pos, soBeginning); };
  // Probes built-in codecs and always seeks back. A codec without a probe counts as no match.
  auto probe = [&](TIEFileType t) {
    const TIEBuiltinCodec& c = IEBuiltinCodec(t);
    if (c.Probe == nullptr) return false;
    const bool hit = c.Probe(Stream);
    restore();
    return hit;
  };
  try {
    // Registered probes run first, so a registered format wins over every built-in test. Entries
    // without a probe are skipped.
    for (int i = 0; i < FormatCount(); ++i) {
      TIEFormatEntry* e = FormatEntryAt(i);
      if (e->Probe == nullptr) continue;
      const bool hit = e->Probe(Stream);
      restore();
      if (hit) return static_cast<TIEFileType>(e->FileType);
    }
    // The buffer starts zeroed, so a short read leaves zeros, and n holds how many bytes were
    // really read.
    uint8_t b[16] = {};
    const int64_t got = Stream.Read(b, 16);
    restore();
    const auto n = static_cast<size_t>(got > 0 ? got : 0);
    // "JFIF", "PCX2" and "TIFF" are the 12-byte stream-header signatures LoadCore checks. Each
    // needs more than 12 bytes so some image follows the header.
    if (size > 12 && LeadingText(b, n, 5) == "JFIF") return ftJPEG;
    if (size > 13 && n >= 3 && std::memcmp(b, "GIF", 3) == 0) return ftGIF;
    if (size > 12 && LeadingText(b, n, 5) == "PCX2") return ftPCX;
    // The older 4-byte PCX header: "PCX" with a fourth byte of zero. LoadCore skips those 4 bytes.
    if (size > 4 && LeadingText(b, std::min<size_t>(n, 4), 4) == "PCX") return ftPCX;
    if (size > 14 && n >= 2 && b[0] == 'B' && b[1] == 'M') return ftBMP;
    if (size > 128 && n >= 2 && b[0] == 10 && b[1] <= 5) return ftPCX;
    if (size > 12 && LeadingText(b, n, 5) == "TIFF") return ftTIFF;
    // II and MM are the two TIFF byte-order marks.
    if (size > 8 && n >= 2 && ((b[0] == 'I' && b[1] == 'I') || (b[0] == 'M' && b[1] == 'M'))) return ftTIFF;
    if (size > 8 && probe(ftPNG)) return ftPNG;
    // Metafiles before the weak tests (TGA has no signature): the placeable key, the standard
    // header and the EMF signature are strong.
    if (probe(ftEMF)) return ftEMF;
    if (probe(ftWMF)) return ftWMF;
    // The order decides ties between weak signatures: an icon wins over TGA, and a headerless JPEG
    // is only found here.
    for (TIEFileType t : {ftICO, ftCUR, ftTGA, ftPXM, ftJPEG, ftJP2, ftJ2K})
      if (probe(t)) return t;
  } catch (...) {
    restore();  // a probe that raises ends the search with what was found so far
  }
  // result is never reassigned, so no match, or a probe that raises, yields ftUnknown.
  return result;
}

TIEFileType ZIzaraRuDO::FindFileFormat(const std::string& FileName, bool VerifyExtension) {
  TIEFileType content = ftUnknown;
  try {
    TFileStream fs(FileName, fmOpenRead);
    content = FindStreamFormat(fs);
  } catch (...) {
    // A file that cannot be opened is reported as ftUnknown, not as an exception.
    return ftUnknown;
  }
  if (!VerifyExtension) return content;
  std::string ext = IELowerExtension(FileName);
  if (!ext.empty()) ext.erase(0, 1);
  const TIEFormatEntry* e = ext.empty() ? nullptr : FindFormatByExtension(ext);
  // An extension missing from the registry gives ftUnknown even when the content was recognised.
  if (e == nullptr) return ftUnknown;
  if ((content == ftICO || content == ftCUR) && (e->FileType == ftICO || e->FileType == ftCUR))
    return static_cast<TIEFileType>(e->FileType);  // icons and cursors share a signature
  return content == e->FileType ? content : ftUnknown;
}

int ZIzaraRuDO::ImageCountGIF(const std::string& FileName) {
  const TIEBuiltinCodec& c = IEBuiltinCodec(ftGIF);
  // 0 means no counter in this build, or a file that could not be opened or counted.
  if (c.Counter == nullptr) return 0;
  try {
    TFileStream fs(FileName, fmOpenRead);
    return c.Counter(fs);
  } catch (...) {
    return 0;
  }
}

int ZIzaraRuDO::ImageCountTIFF(const std::string& FileName) {
  const TIEBuiltinCodec& c = IEBuiltinCodec(ftTIFF);
  // Unlike ImageCountGIF, a failure to open the file propagates to the caller as an exception.
  TFileStream fs(FileName, fmOpenRead);
  return c.Counter != nullptr ? c.Counter(fs) : 0;
}
