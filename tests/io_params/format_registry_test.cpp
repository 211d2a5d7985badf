// The process-wide format registry and the GIF entry's dependence on the LZW plug-ins. Every
// test leaves the registry and the plug-in slots as it found them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/format_registry.h"
#include "io/io_params.h"
#include "platform/stream.h"

namespace {

// Restores the LZW slots and the GIF entry, and removes the entries a test registered.
class RegistryGuard {
 public:
  // Records both LZW plug-in slots and the entry count before the test changes anything.
  RegistryGuard()
      : gifDecode_(DefaultGifLzwDecompress), gifEncode_(DefaultGifLzwCompress), count_(FormatCount()) {}
  // Entries added through Register are removed first. Then both slots are restored, and
  // RefreshGIFEntry rebuilds the GIF entry from them. The final count check catches any entry a
  // test added with RegisterFormat directly and did not remove.
  ~RegistryGuard() {
    for (int32_t type : registered_) UnregisterFormat(type);
    DefaultGifLzwDecompress = gifDecode_;
    DefaultGifLzwCompress = gifEncode_;
    RefreshGIFEntry();
    EXPECT_EQ(FormatCount(), count_);
  }
  void Register(const TIEFormatEntry& entry) {
    // Removing by type in the destructor is enough even for a duplicate of a built-in type such as
    // ftJPEG. UnregisterFormat removes the latest entry of a type, which is the one added here.
    RegisterFormat(entry);
    registered_.push_back(entry.FileType);
  }

 private:
  TGifLzwDecompressFunc gifDecode_;
  TGifLzwCompressFunc gifEncode_;
  int count_;
  std::vector<int32_t> registered_;
};

// These stubs do nothing; the tests only use them as non-null function pointers and compare their
// identity.
int64_t GifDecoder(TStream&, int, int, uint8_t*, bool) { return 0; }
void GifEncoder(TStream&, int, int, int, const uint8_t*, bool) {}
void PluginReader(TStream&, TIEBitmap&, TIOParamsVals&, bool, TProgressRec&) {}
bool PluginProbe(TStream&) { return true; }

struct BuiltinCase {
  int32_t type;
  const char* name;
  const char* extensions;
  bool canWrite;
};

// The expected built-in entries in registry order: index i holds type i + 1. Extension lists are
// separated by ';'. ICO, CUR, WMF and EMF have no writer, and GIF's canWrite is never checked.
const BuiltinCase kBuiltins[] = {
    {1, "TIFF Bitmap", "TIF;TIFF;FAX;G3N;G3F", true},
    {2, "CompuServe Bitmap", "GIF", true},
    {3, "JPEG Bitmap", "JPG;JPEG;JPE", true},
    {4, "PaintBrush", "PCX", true},
    {5, "Windows Bitmap", "BMP;DIB;RLE", true},
    {6, "Windows Icon", "ICO", false},
    {7, "Windows Cursor", "CUR", false},
    {8, "Portable Network Graphics", "PNG", true},
    {9, "Windows Metafile", "WMF", false},
    {10, "Enhanced Windows Metafile", "EMF", false},
    {11, "Targa Bitmap", "TGA;TARGA;VDA;ICB;VST;PIX", true},
    {12, "Portable Pixmap, GreyMap, BitMap", "PXM;PPM;PGM;PBM;PNM", true},
    {13, "JPEG2000", "JP2;JPF;JPH", true},
    {14, "JPEG2000 Code Stream", "J2K;JPC;J2C;JHC", true},
};

TEST(FormatRegistry, HoldsTheFourteenBuiltinsInOrder) {
  ASSERT_GE(FormatCount(), 14);
  TMemoryStream empty;
  for (int i = 0; i < 14; ++i) {
    const BuiltinCase& c = kBuiltins[i];
    const TIEFormatEntry* e = FormatEntryAt(i);
    ASSERT_NE(e, nullptr) << i;
    EXPECT_EQ(e->FileType, c.type);
    EXPECT_EQ(e->DisplayName, c.name);
    EXPECT_EQ(e->ExtensionList, c.extensions);
    EXPECT_EQ(FindFormatByType(c.type), e);
    // Built-in routines only mark capability; the component detects built-in types itself.
    ASSERT_NE(e->Probe, nullptr);
    // Even with a Probe installed, a built-in entry must report false for an empty stream.
    EXPECT_FALSE(e->Probe(empty));
    if (c.type == ftGIF) continue;  // depends on the LZW plug-ins, below
    EXPECT_NE(e->Reader, nullptr) << c.name;
    EXPECT_EQ(e->Writer != nullptr, c.canWrite) << c.name;
  }
  // Indexes run from 0 to FormatCount() - 1. Both -1 and FormatCount() give nullptr.
  EXPECT_EQ(FormatEntryAt(-1), nullptr);
  EXPECT_EQ(FormatEntryAt(FormatCount()), nullptr);
}

struct ExtensionCase {
  const char* ext;
  int32_t type;  // 0: no entry
};

class FindByExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

// Only a whole extension matches, in any letter case. A prefix ("jp"), a longer name ("jpegx"), a
// leading dot, an empty string or a ';'-joined pair find nothing.
TEST_P(FindByExtensionTest, MatchesWholeExtensionsIgnoringCase) {
  const TIEFormatEntry* e = FindFormatByExtension(GetParam().ext);
  if (GetParam().type == 0) {
    EXPECT_EQ(e, nullptr);
  } else {
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->FileType, GetParam().type);
  }
}

INSTANTIATE_TEST_SUITE_P(Extensions, FindByExtensionTest,
                         ::testing::Values(ExtensionCase{"jpe", 3}, ExtensionCase{"JPE", 3},
                                           ExtensionCase{"jPe", 3}, ExtensionCase{"Jpeg", 3},
                                           ExtensionCase{"g3f", 1}, ExtensionCase{"tif", 1},
                                           ExtensionCase{"pix", 11}, ExtensionCase{"PBM", 12},
                                           ExtensionCase{"j2c", 14}, ExtensionCase{"jp", 0},
                                           ExtensionCase{"jpegx", 0}, ExtensionCase{".jpg", 0},
                                           ExtensionCase{"", 0}, ExtensionCase{"tif;tiff", 0}));

TEST(FormatRegistry, ExtensionsAreCountedAndIndexed) {
  // The TGA list has six extensions, so valid indexes are 0 to 5. Indexes 6 and -1, and unknown
  // types such as 99, give an empty string, and ftUnknown counts zero extensions.
  EXPECT_EQ(FormatExtensionCount(ftTGA), 6);
  EXPECT_EQ(FormatExtension(ftTGA, 0), "TGA");
  EXPECT_EQ(FormatExtension(ftTGA, 5), "PIX");
  EXPECT_EQ(FormatExtension(ftTGA, 6), "");
  EXPECT_EQ(FormatExtension(ftTGA, -1), "");
  EXPECT_EQ(FormatExtensionCount(ftGIF), 1);
  EXPECT_EQ(FormatExtension(ftGIF, 0), "GIF");
  EXPECT_EQ(FormatExtensionCount(ftTIFF), 5);
  EXPECT_EQ(FormatExtensionCount(ftUnknown), 0);
  EXPECT_EQ(FormatExtension(99, 0), "");
}

TEST(FormatRegistry, RegisteredFormatIsFoundAfterwards) {
  RegistryGuard guard;
  EXPECT_EQ(FindFormatByType(15), nullptr);

  TIEFormatEntry entry;
  entry.FileType = 15;
  entry.DisplayName = "Zentrix Raw";
  entry.ExtensionList = "ZRW;ZRAW";
  entry.Reader = PluginReader;
  entry.Probe = PluginProbe;
  guard.Register(entry);

  const TIEFormatEntry* found = FindFormatByType(15);
  ASSERT_NE(found, nullptr);
  EXPECT_NE(found, &entry);  // a copy is kept
  EXPECT_EQ(found->Reader, PluginReader);
  EXPECT_EQ(found->Writer, nullptr);
  // Extension lookup also reaches registered entries, ignoring case. "ZRW;ZRAW" counts as two
  // extensions.
  EXPECT_EQ(FindFormatByExtension("zraw"), found);
  EXPECT_EQ(FormatExtensionCount(15), 2);

  TIOParamsVals p(nullptr);
  p.FileType = static_cast<TIEFileType>(15);
  // The description is the display name followed by the first extension in parentheses.
  EXPECT_EQ(p.FormatDescription(), "Zentrix Raw (ZRW)");
}

TEST(FormatRegistry, FirstEntryOfATypeOrExtensionWins) {
  RegistryGuard guard;
  TIEFormatEntry dup;
  dup.FileType = ftJPEG;
  dup.DisplayName = "Another JPEG";
  dup.ExtensionList = "JPG;XJP";
  guard.Register(dup);
  // Lookups return the first matching entry, so the built-in still answers for the type and for
  // "JPG". Only "XJP", which no earlier entry has, resolves to the duplicate.
  EXPECT_EQ(FindFormatByType(ftJPEG)->DisplayName, "JPEG Bitmap");
  EXPECT_EQ(FindFormatByExtension("jpg")->DisplayName, "JPEG Bitmap");
  EXPECT_EQ(FindFormatByExtension("xjp")->DisplayName, "Another JPEG");
}

TEST(FormatRegistry, TextsAreCutToEightyCharacters) {
  RegistryGuard guard;
  TIEFormatEntry entry;
  entry.FileType = 16;
  entry.DisplayName = std::string(100, 'n');
  entry.ExtensionList = "AB;" + std::string(100, 'C');
  guard.Register(entry);
  const TIEFormatEntry* found = FindFormatByType(16);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->DisplayName.size(), 80u);
  // The limit applies to the whole extension string, not to each extension. "AB;" takes 3 of the
  // 80 characters, leaving 77 'C's.
  EXPECT_EQ(found->ExtensionList, "AB;" + std::string(77, 'C'));
}

TEST(FormatRegistry, EarlierAnswersSurviveLaterRegistrations) {
  RegistryGuard guard;
  const TIEFormatEntry* png = FindFormatByType(ftPNG);
  // Sixty-four registrations give the registry room to grow its storage. A pointer obtained before
  // them must still point to the same PNG entry afterwards.
  for (int i = 0; i < 64; ++i) {
    TIEFormatEntry e;
    e.FileType = 100 + i;
    e.DisplayName = "x";
    guard.Register(e);
  }
  EXPECT_EQ(FindFormatByType(ftPNG), png);
  EXPECT_EQ(png->DisplayName, "Portable Network Graphics");
}

TEST(FormatRegistry, UnregisterRemovesOnlyTheLatestOfItsType) {
  RegistryGuard guard;
  // Removing a type that is not registered returns false.
  EXPECT_FALSE(UnregisterFormat(42));
  TIEFormatEntry a;
  a.FileType = 42;
  a.DisplayName = "first";
  TIEFormatEntry b = a;
  b.DisplayName = "second";
  // Used directly rather than through the guard, so both entries are removed below, one per call,
  // newest first. This keeps the guard's count check balanced.
  RegisterFormat(a);
  RegisterFormat(b);
  EXPECT_TRUE(UnregisterFormat(42));
  ASSERT_NE(FindFormatByType(42), nullptr);
  EXPECT_EQ(FindFormatByType(42)->DisplayName, "first");
  EXPECT_TRUE(UnregisterFormat(42));
  EXPECT_EQ(FindFormatByType(42), nullptr);
}

struct GifCase {
  const char* name;
  TGifLzwDecompressFunc decode;
  TGifLzwCompressFunc encode;
};

class RefreshGifTest : public ::testing::TestWithParam<GifCase> {};

TEST_P(RefreshGifTest, GifCapabilityFollowsTheInstalledPlugins) {
  RegistryGuard guard;
  DefaultGifLzwDecompress = GetParam().decode;
  DefaultGifLzwCompress = GetParam().encode;
  // The GIF entry only picks up new slot values when RefreshGIFEntry is called.
  RefreshGIFEntry();
  const TIEFormatEntry* gif = FindFormatByType(ftGIF);
  ASSERT_NE(gif, nullptr);
  // The reader follows the decoder slot and the writer follows the encoder slot, each on its own.
  EXPECT_EQ(gif->Reader != nullptr, GetParam().decode != nullptr);
  EXPECT_EQ(gif->Writer != nullptr, GetParam().encode != nullptr);
  // The other built-ins are untouched.
  EXPECT_NE(FindFormatByType(ftTIFF)->Writer, nullptr);
  EXPECT_EQ(FindFormatByType(ftICO)->Writer, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Plugins, RefreshGifTest,
                         ::testing::Values(GifCase{"None", nullptr, nullptr},
                                           GifCase{"DecoderOnly", GifDecoder, nullptr},
                                           GifCase{"EncoderOnly", nullptr, GifEncoder},
                                           GifCase{"Both", GifDecoder, GifEncoder}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormatRegistry, GifStartsWithoutReaderAndWriter) {
  // Nothing in the system installs an LZW coder.
  ASSERT_EQ(DefaultGifLzwDecompress, nullptr);
  ASSERT_EQ(DefaultGifLzwCompress, nullptr);
  // This holds in any test order only because every test that changes the slots restores them
  // through RegistryGuard.
  const TIEFormatEntry* gif = FindFormatByType(ftGIF);
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ(gif->Reader, nullptr);
  EXPECT_EQ(gif->Writer, nullptr);
}

}  // namespace
