// The codecs through the I/O component: content detection in its order, loads and saves by
// stream and by file name, alpha reaching a stand-alone bitmap.
#include <gtest/gtest.h>

#include "io/image_io.h"
#include "platform/stream.h"
#include "tests/codec_small/icon_builder.h"
#include "tests/common/test_util.h"

namespace {
// The position is reset to 0 after writing, so a reader starts at the first byte.
TMemoryStream StreamOf(const Bytes& b) {
  TMemoryStream s;
  s.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
  s.SetPosition(0);
  return s;
}
}  // namespace

TEST(SmallIo, FindStreamFormatTellsTheFormatsApart) {
  InstallSmallCodecs();
  auto src = MakeRgb(40, 30, Gradient);
  TIOParamsVals p(nullptr);
  IconPic pic;
  pic.w = pic.h = 8;
  pic.bits = 24;
  pic.colour = Gradient;
  // One 8×8 24-bit entry, with directory width and height 8, colour count 0, planes 1 and bit
  // count 24.
  const Bytes ico = IconFile(1, {{IconData(pic), 8, 8, 0, 1, 24}});
  Bytes cur = ico;
  // Setting the low byte of the type word to 2 turns the same bytes into a cursor.
  cur[2] = 2;
  // A 2×1 P6 whose data runs past the 6 bytes its size needs.
  const std::string p6 = "P6\n2 1\n255\n\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d";
  struct Case {
    Bytes data;
    TIEFileType type;
  } cases[] = {
      {Encode(ftPCX, *src, p), ftPCX}, {Encode(ftTGA, *src, p), ftTGA}, {Encode(ftPXM, *src, p), ftPXM},
      {Bytes(p6.begin(), p6.end()), ftPXM}, {ico, ftICO}, {cur, ftCUR},
  };
  ZIzaraRuDO io;
  for (const Case& c : cases) {
    TMemoryStream s = StreamOf(c.data);
    EXPECT_EQ(io.FindStreamFormat(s), c.type);
    // Detection must leave the stream where it found it.
    EXPECT_EQ(s.Position(), 0);
  }
}

TEST(SmallIo, LoadsAndSavesByStreamAndFileWithAlphaOnAStandAloneBitmap) {
  InstallSmallCodecs();
  auto src = MakeRgb(20, 10, Gradient);
  TIEMask mask;
  mask.AllocateBits(20, 10, 8);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) mask.ScanLine(y)[x] = static_cast<uint8_t>(x * 12);
  mask.SetAllMaximum(false);
  TIOParamsVals p(nullptr);
  const Bytes tga = Encode(ftTGA, *src, p, &mask);

  TIEBitmap target;
  ZIzaraRuDO io;
  // Loaded pixels and alpha go into target instead of a bitmap owned by io.
  io.SetAttachedIEBitmap(&target);
  TMemoryStream s = StreamOf(tga);
  io.LoadFromStream(s);
  ASSERT_FALSE(io.Aborting()) << io.AbortReason();
  EXPECT_EQ(io.Params().FileType, ftTGA);
  EXPECT_EQ(CountDifferent(target, *src), 0);
  ASSERT_TRUE(target.HasAlphaChannel());
  EXPECT_EQ(target.AlphaChannel()->ScanLine(3)[5], 60);

  const std::string dir = MakeTempDir("small-io");
  for (const char* name : {"/a.pcx", "/a.tga", "/a.ppm"}) {
    SCOPED_TRACE(name);
    // After the TGA load the parameters describe that file, so depth and sample count are set
    // before each save.
    io.Params().BitsPerSample = 8;
    io.Params().SamplesPerPixel = 3;
    io.SaveToFile(dir + name);
    ASSERT_FALSE(io.Aborting()) << io.AbortReason();
    TIEBitmap back;
    ZIzaraRuDO reader;
    reader.SetAttachedIEBitmap(&back);
    // A fresh reader loads each saved file by name.
    reader.LoadFromFile(dir + name);
    ASSERT_FALSE(reader.Aborting()) << reader.AbortReason();
    EXPECT_EQ(CountDifferent(back, *src), 0);
  }
  Shell("rm -rf '" + dir + "'");
}

TEST(SmallIo, ABadFileSetsAbortingThroughTheComponent) {
  InstallSmallCodecs();
  // A P5 header claiming 99999×99999 pixels, followed by only two data bytes.
  const Bytes junk = {'P', '5', ' ', '9', '9', '9', '9', '9', ' ', '9', '9', '9', '9', '9', ' ', '2', '5', '5', '\n', 1, 2};
  TIEBitmap target;
  ZIzaraRuDO io;
  io.SetAttachedIEBitmap(&target);
  TMemoryStream s = StreamOf(junk);
  io.LoadFromStream(s);
  EXPECT_TRUE(io.Aborting());
  EXPECT_FALSE(io.AbortReason().empty());
}
