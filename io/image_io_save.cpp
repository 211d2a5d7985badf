// ZIzaraRuDO saving: the per-format savers and the steps every save shares.
#include <memory>

#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/extension_table.h"
#include "io/format_registry.h"
#include "io/image_io.h"
#include "io/io_thread.h"
#include "io/save_depth.h"
#include "io/stream_header.h"
#include "platform/errors.h"
#include "platform/replace_file_stream.h"
#include "platform/stream.h"
#include "viewbase/ie_view.h"

// Built by SaveSpecFor for each per-format saver; RunSave reads all three fields to choose the
// codec, the stream header and whether to pass a mask.
struct ZIzaraRuDO::SaveSpec {
  TIEFileType type;
  const char* header;  // stream-header signature, or null
  bool alpha;          // the writer takes an alpha mask
};

namespace {

// Only TIFF, PCX and JPEG get a header signature, and only PNG and TGA take a mask; every other
// type gets neither. The returned type is always t.
ZIzaraRuDO::SaveSpec SaveSpecFor(TIEFileType t) {
  switch (t) {
    case ftTIFF: return {ftTIFF, "TIFF", false};
    case ftPCX: return {ftPCX, "PCX2", false};
    case ftJPEG: return {ftJPEG, "JFIF", false};
    case ftPNG:
    case ftTGA: return {t, nullptr, true};
    default: return {t, nullptr, false};
  }
}

}  // namespace

// For one suffix, defines a file saver and a stream saver. Each first offers itself to the IO
// thread and returns if HandOffToThread took it, otherwise it runs RunSave on the calling thread.
// The file lambda copies FileName, but the stream lambda holds Stream by reference, so the
// caller's stream has to outlive a threaded save.
#define ZX_SAVERS(Suffix, Type)                                                                         \
  void ZIzaraRuDO::SaveToFile##Suffix(const std::string& FileName) {                                     \
    if (HandOffToThread(TIEIOThread::kFileProc, [this, FileName] { SaveToFile##Suffix(FileName); })) return; \
    RunSave(SaveSpecFor(Type), &FileName, nullptr);                                                     \
  }                                                                                                     \
  void ZIzaraRuDO::SaveToStream##Suffix(TStream& Stream) {                                               \
    if (HandOffToThread(TIEIOThread::kStreamProc, [this, &Stream] { SaveToStream##Suffix(Stream); })) return; \
    RunSave(SaveSpecFor(Type), nullptr, &Stream);                                                       \
  }

// These ten types are the ones SaveToFile and SaveToStreamFormat dispatch to before falling back
// to the format registry.
ZX_SAVERS(TIFF, ftTIFF)
ZX_SAVERS(GIF, ftGIF)
ZX_SAVERS(JPEG, ftJPEG)
ZX_SAVERS(PCX, ftPCX)
ZX_SAVERS(BMP, ftBMP)
ZX_SAVERS(PNG, ftPNG)
ZX_SAVERS(TGA, ftTGA)
ZX_SAVERS(PXM, ftPXM)
ZX_SAVERS(JP2, ftJP2)
ZX_SAVERS(J2K, ftJ2K)

#undef ZX_SAVERS

void ZIzaraRuDO::PrepareBitmapForSave() {
  RewrapAttached();
  const TIEBitmapFormat f = iebitmap_->PixelFormat();
  // Any format other than 1-bit, 24-bit RGB or none is converted in place on the object's own
  // bitmap, so writers only ever see those three.
  if (f != ibf1Bit && f != ibf24RGB && f != ibfNone) iebitmap_->SetPixelFormat(ibf24RGB);
}

// Callers pass exactly one of fileName and stream. The steps run in a fixed order: writer check,
// bitmap preparation, output, mask, IPTC marker, header placeholder, write, header completion,
// commit.
void ZIzaraRuDO::RunSave(const SaveSpec& spec, const std::string* fileName, TStream* stream) {
  Operate([&](TProgressRec& rec) {
    if (iebitmap_ == nullptr) return;
    const TIEBuiltinCodec& codec = IEBuiltinCodec(spec.type);
    // Returning here also skips PrepareBitmapForSave, so the bitmap's pixel format stays
    // unchanged.
    if (codec.Writer == nullptr) {
      ::SetAborting(rec, "no writer is installed for this format");  // and no file is created
      return;
    }
    PrepareBitmapForSave();
    // A file appears under its name only once the writer succeeded (see CommitSaved).
    std::unique_ptr<TReplaceFileStream> file;
    // Stream saves write into the caller's stream starting at its current position.
    if (fileName != nullptr) file = std::make_unique<TReplaceFileStream>(*fileName);
    TStream& s = file ? *file : *stream;

    std::unique_ptr<TIEMask> temp_mask;
    TIEMask* mask = nullptr;
    // A bitmap the object owns, or one without alpha, takes its mask from the view's alpha
    // channel, or no mask if there is no view or it has none. Otherwise the bitmap's alpha is
    // copied into temp_mask, which stays alive until the writer has returned.
    if (spec.alpha) {
      if (owns_bitmap_ || !iebitmap_->HasAlphaChannel()) {
        mask = view_ != nullptr && view_->HasAlphaChannel() ? view_->AlphaChannel() : nullptr;
      } else {
        temp_mask = std::make_unique<TIEMask>();
        iebitmap_->AlphaChannel()->CopyToMask(*temp_mask);
        mask = temp_mask.get();
      }
    }
    // IPTC goes into a JPEG only when it changed since it was read. An existing marker 237 is
    // replaced in place, otherwise one is appended. A block over 65533 bytes writes nothing and
    // leaves any old marker 237 as it was.
    if (spec.type == ftJPEG && params_->IPTC.ChangedSinceRead()) {
      const std::vector<uint8_t> block = params_->IPTC.WriteBlock();
      TIEMarkerList& m = params_->JpegMarkers;
      if (block.size() <= 65533) {  // a marker segment holds at most 65533 payload bytes
        const int i = m.IndexOf(237);
        if (i >= 0) m.SetMarker(i, 237, static_cast<uint16_t>(block.size()), block.data());
        else m.AddMarker(237, block.data(), static_cast<uint16_t>(block.size()));
      }
    }
    // Only stream saves get a header, and only when stream_headers_ is set and the format has a
    // signature. The header is first written with a length of 0, and header_start is kept so it
    // can be rewritten later.
    const bool headed = stream != nullptr && stream_headers_ && spec.header != nullptr;
    const int64_t header_start = headed ? s.Position() : 0;
    if (headed) WriteStreamHeader(s, spec.header, 0);

    // The header's length is known only once the writer is done; PCX completes it only on success.
    auto complete_header = [&](bool failed) {
      // After a PCX failure the header keeps its 0 length. Every other format records the written
      // length even when the write failed.
      if (!headed || (spec.type == ftPCX && failed)) return;
      const int64_t end = s.Position();
      s.Seek(header_start, soBeginning);
      // The length counts the bytes after the first 12 from header_start. For example, a header at
      // 100 and an end at 1112 give 1000. Seeking back to end leaves the stream positioned after
      // the image.
      WriteStreamHeader(s, spec.header, static_cast<uint32_t>(end - header_start - 12));
      s.Seek(end, soBeginning);
    };
    const TIESaveDepthGuard depth(spec.type, *iebitmap_, *params_);
    TIEWriteArgs args{s, *iebitmap_, *params_, rec};
    args.Alpha = mask;
    // If the writer throws, the header is completed as failed and CommitSaved is skipped before
    // the exception is rethrown.
    try {
      codec.Writer(args);
    } catch (...) {
      complete_header(true);
      throw;
    }
    // aborting_ decides both whether the PCX header is completed and whether the file is
    // committed.
    complete_header(aborting_);
    if (file) CommitSaved(*file);
  });
}

// A failed or cancelled save leaves no partial file, and an existing file keeps its contents.
void ZIzaraRuDO::CommitSaved(TReplaceFileStream& file) {
  // Without Commit, the replacement stream never puts the new file in place of the old one.
  if (!aborting_) file.Commit();
}

// An empty name returns without setting any error. The extension is first mapped to one of the ten
// built-in savers, and only otherwise looked up in the format registry.
void ZIzaraRuDO::SaveToFile(const std::string& FileName) {
  if (FileName.empty()) return;
  switch (IESaverForExtension(FileName)) {
    case ftJPEG: SaveToFileJPEG(FileName); return;
    case ftJP2: SaveToFileJP2(FileName); return;
    case ftJ2K: SaveToFileJ2K(FileName); return;
    case ftPCX: SaveToFilePCX(FileName); return;
    case ftGIF: SaveToFileGIF(FileName); return;
    case ftTIFF: SaveToFileTIFF(FileName); return;
    case ftPNG: SaveToFilePNG(FileName); return;
    case ftBMP: SaveToFileBMP(FileName); return;
    case ftTGA: SaveToFileTGA(FileName); return;
    case ftPXM: SaveToFilePXM(FileName); return;
    default: break;
  }
  std::string ext = IELowerExtension(FileName);
  // The first character of the lowered extension is dropped before the registry lookup.
  if (!ext.empty()) ext.erase(0, 1);
  TIEFormatEntry* e = ext.empty() ? nullptr : FindFormatByExtension(ext);
  // Registry entries whose type is at most ftJ2K are refused here. The error is set directly on
  // the calling thread, before any hand-off and outside Operate.
  if (e == nullptr || e->Writer == nullptr || e->FileType <= ftJ2K) {
    aborting_ = true;
    abort_reason_ = "no writer for this file extension";
    return;
  }
  if (HandOffToThread(TIEIOThread::kFileProc, [this, FileName] { SaveToFile(FileName); })) return;
  Operate([&](TProgressRec& rec) {
    if (iebitmap_ != nullptr) {
      // The registry path writes no stream header, no mask and no IPTC marker. It records FileName
      // and FileType in the params before the writer runs.
      TReplaceFileStream fs(FileName);
      PrepareBitmapForSave();
      params_->FileName = FileName;
      params_->FileType = static_cast<TIEFileType>(e->FileType);
      e->Writer(fs, *iebitmap_, *params_, rec);
      CommitSaved(fs);
    }
  });
}

// Mirrors SaveToFile but takes the type directly. The registry writer writes at the stream's
// current position, without a header, and leaves the params' FileName and FileType untouched.
void ZIzaraRuDO::SaveToStreamFormat(TStream& Stream, TIEFileType FileType) {
  switch (FileType) {
    case ftTIFF: SaveToStreamTIFF(Stream); return;
    case ftGIF: SaveToStreamGIF(Stream); return;
    case ftJPEG: SaveToStreamJPEG(Stream); return;
    case ftPCX: SaveToStreamPCX(Stream); return;
    case ftBMP: SaveToStreamBMP(Stream); return;
    case ftPNG: SaveToStreamPNG(Stream); return;
    case ftTGA: SaveToStreamTGA(Stream); return;
    case ftPXM: SaveToStreamPXM(Stream); return;
    case ftJP2: SaveToStreamJP2(Stream); return;
    case ftJ2K: SaveToStreamJ2K(Stream); return;
    default: break;
  }
  TIEFormatEntry* e = FindFormatByType(FileType);
  if (e == nullptr || e->Writer == nullptr || FileType <= ftJ2K) {
    aborting_ = true;
    abort_reason_ = "no writer for this file type";
    return;
  }
  if (HandOffToThread(TIEIOThread::kStreamTypeProc, [this, &Stream, FileType] { SaveToStreamFormat(Stream, FileType); }))
    return;
  Operate([&](TProgressRec& rec) {
    if (iebitmap_ != nullptr) {
      PrepareBitmapForSave();
      e->Writer(Stream, *iebitmap_, *params_, rec);
    }
  });
}
