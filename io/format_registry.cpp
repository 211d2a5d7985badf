/*
 * Holds the process-wide list of format entries, built on first use from the fourteen built-in
 * formats and extended by RegisterFormat. Every lookup walks the list in order, so an earlier
 * entry wins over a later one with the same type or extension. Built-in entries carry do-nothing
 * routines whose only role is to mark a format as readable or writable. GIF's marks follow the
 * default LZW coders, which start null, so RefreshGIFEntry must be called after the coders are
 * installed.
 */
#include "io/format_registry.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "io/file_types.h"

TGifLzwDecompressFunc DefaultGifLzwDecompress = nullptr;
TGifLzwCompressFunc DefaultGifLzwCompress = nullptr;
TTiffLzwDecompressFunc DefaultTiffLzwDecompress = nullptr;
TTiffLzwCompressFunc DefaultTiffLzwCompress = nullptr;

namespace {

// Built-in formats are read and written by the I/O component's own operations; their
// routines only mark the capability.
void BuiltinReader(TStream&, TIEBitmap&, TIOParamsVals&, bool, TProgressRec&) {}
void BuiltinWriter(TStream&, TIEBitmap&, TIOParamsVals&, TProgressRec&) {}
bool BuiltinProbe(TStream&) { return false; }

struct Builtin {
  TIEFileType type;
  const char* name;
  const char* extensions;
  bool canWrite;
};

constexpr Builtin kBuiltins[] = {
    {ftTIFF, "TIFF Bitmap", "TIF;TIFF;FAX;G3N;G3F", true},
    {ftGIF, "CompuServe Bitmap", "GIF", true},
    {ftJPEG, "JPEG Bitmap", "JPG;JPEG;JPE", true},
    {ftPCX, "PaintBrush", "PCX", true},
    {ftBMP, "Windows Bitmap", "BMP;DIB;RLE", true},
    {ftICO, "Windows Icon", "ICO", false},
    {ftCUR, "Windows Cursor", "CUR", false},
    {ftPNG, "Portable Network Graphics", "PNG", true},
    {ftWMF, "Windows Metafile", "WMF", false},
    {ftEMF, "Enhanced Windows Metafile", "EMF", false},
    {ftTGA, "Targa Bitmap", "TGA;TARGA;VDA;ICB;VST;PIX", true},
    {ftPXM, "Portable Pixmap, GreyMap, BitMap", "PXM;PPM;PGM;PBM;PNM", true},
    {ftJP2, "JPEG2000", "JP2;JPF;JPH", true},
    {ftJ2K, "JPEG2000 Code Stream", "J2K;JPC;J2C;JHC", true},
};

using EntryList = std::vector<std::unique_ptr<TIEFormatEntry>>;

void Append(EntryList& list, const TIEFormatEntry& entry) {
  auto copy = std::make_unique<TIEFormatEntry>(entry);
  // Texts longer than kIEFormatTextMax are cut, not rejected; the copy is cut, so the caller's
  // entry stays unchanged.
  if (copy->DisplayName.size() > kIEFormatTextMax) copy->DisplayName.resize(kIEFormatTextMax);
  if (copy->ExtensionList.size() > kIEFormatTextMax) copy->ExtensionList.resize(kIEFormatTextMax);
  list.push_back(std::move(copy));
}

void SetGifCapability(EntryList& list) {
  for (auto& e : list) {
    // Only the first GIF entry is touched; a GIF format registered later keeps its own routines.
    if (e->FileType != ftGIF) continue;
    e->Reader = DefaultGifLzwDecompress != nullptr ? BuiltinReader : nullptr;
    e->Writer = DefaultGifLzwCompress != nullptr ? BuiltinWriter : nullptr;
    return;
  }
}

// Entries are held by pointer so that an answered entry survives later registrations.
EntryList& Entries() {
  // The lambda runs once, on the first call of Entries, because the list is a function-local
  // static.
  static EntryList list = [] {
    EntryList l;
    for (const Builtin& b : kBuiltins) {
      TIEFormatEntry e;
      e.FileType = b.type;
      e.DisplayName = b.name;
      e.ExtensionList = b.extensions;
      e.Reader = BuiltinReader;
      e.Writer = b.canWrite ? BuiltinWriter : nullptr;
      e.Probe = BuiltinProbe;
      Append(l, e);
    }
    // Without an LZW coder GIF is neither readable nor writable; say so from the start.
    SetGifCapability(l);
    return l;
  }();
  return list;
}

// Only ASCII letters are lowered.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The index-th ";"-separated piece of list, empty when there is none.
std::string Piece(const std::string& list, int index) {
  // Example: Piece("TIF;TIFF;FAX", 1) gives "TIFF" and index 3 gives empty. An empty piece between
  // two separators also reads as empty, and FindFormatByExtension takes that as the end of the
  // list.
  if (index < 0) return {};
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    const size_t sep = list.find(';', start);
    if (sep == std::string::npos) return {};
    start = sep + 1;
  }
  const size_t sep = list.find(';', start);
  return list.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
}

}  // namespace

void RegisterFormat(const TIEFormatEntry& entry) { Append(Entries(), entry); }

bool UnregisterFormat(int32_t FileType) {
  EntryList& list = Entries();
  auto it = std::find_if(list.rbegin(), list.rend(), [&](const auto& e) { return e->FileType == FileType; });
  if (it == list.rend()) return false;
  // std::next(it).base() is the forward iterator of the element it points at; erasing destroys
  // that entry, so pointers handed out for it become invalid.
  list.erase(std::next(it).base());
  return true;
}

TIEFormatEntry* FindFormatByType(int32_t FileType) {
  for (auto& e : Entries())
    if (e->FileType == FileType) return e.get();
  return nullptr;
}

TIEFormatEntry* FindFormatByExtension(const std::string& ext) {
  const std::string wanted = Lower(ext);
  // An empty extension matches nothing; a leading dot is not stripped, so ".png" finds no entry.
  if (wanted.empty()) return nullptr;
  for (auto& e : Entries()) {
    const std::string list = Lower(e->ExtensionList);
    for (int i = 0;; ++i) {
      const std::string piece = Piece(list, i);
      if (piece.empty()) break;
      if (piece == wanted) return e.get();
    }
  }
  return nullptr;
}

int FormatExtensionCount(int32_t FileType) {
  // Counting stops at the first empty piece, and each step looks the type up again.
  int n = 0;
  while (!FormatExtension(FileType, n).empty()) ++n;
  return n;
}

std::string FormatExtension(int32_t FileType, int index) {
  const TIEFormatEntry* e = FindFormatByType(FileType);
  return e != nullptr ? Piece(e->ExtensionList, index) : std::string{};
}

int FormatCount() { return static_cast<int>(Entries().size()); }

TIEFormatEntry* FormatEntryAt(int index) {
  EntryList& list = Entries();
  return index >= 0 && index < static_cast<int>(list.size()) ? list[index].get() : nullptr;
}

void RefreshGIFEntry() { SetGifCapability(Entries()); }
