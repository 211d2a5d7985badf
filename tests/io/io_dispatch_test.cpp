// Loading through the I/O component: dispatch by extension, type and content; stream
// headers; failures; parameter reads; the pixel-aspect correction.
#include <gtest/gtest.h>

#include "image/ie_bitmap.h"
#include "io/format_registry.h"
#include "io/image_io.h"
#include "platform/errors.h"
#include "platform/stream.h"
#include "tests/common/test_util.h"
#include "tests/io/fixture_codec.h"

namespace {

TMemoryStream StreamOf(const std::string& bytes) {
  TMemoryStream ms;
  ms.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  ms.SetPosition(0);
  return ms;
}

// Checks the fixture pattern at (x, y); the uint8_t casts match the wrap of the bytes FixtureBytes
// writes.
bool PixelIs(TIEBitmap& b, int x, int y) {
  const TIERGB c = b.GetPixelRGB(x, y);
  return c.b == uint8_t(x) && c.g == uint8_t(y) && c.r == uint8_t(x + y);
}

}  // namespace

TEST(IODispatch, ExtensionChoosesTheLoaderIgnoringCase) {
  FixtureCodecScope fixture({ftBMP});
  const std::string dir = MakeTempDir("io");
  // Lower, upper and mixed case of .bmp, .dib and .rle all pick the BMP loader.
  for (const char* name : {"a.bmp", "b.BMP", "c.Dib", "d.RLE"}) {
    WriteFile(dir + "/" + name, FixtureBytes(5, 4));
    ZIzaraRuDO io;
    io.LoadFromFile(dir + "/" + name);
    EXPECT_FALSE(io.Aborting()) << name;
    EXPECT_EQ(io.Params().FileType, ftBMP);
    EXPECT_EQ(io.Params().FileName, dir + "/" + name);
    ASSERT_EQ(io.IEBitmap()->Width(), 5);
    EXPECT_TRUE(PixelIs(*io.IEBitmap(), 4, 3));
  }
}

TEST(IODispatch, UnknownExtensionAbortsWhileContentLoadsFromAStream) {
  FixtureCodecScope fixture({ftBMP});
  const std::string dir = MakeTempDir("io");
  const std::string bytes = FixtureBytes(6, 3);
  WriteFile(dir + "/x.qqq", bytes);
  ZIzaraRuDO io;
  // Set beforehand, so the test can show that the failed load clears it.
  io.Params().FileName = "old";
  io.LoadFromFile(dir + "/x.qqq");
  EXPECT_TRUE(io.Aborting());
  EXPECT_EQ(io.Params().FileType, ftUnknown);
  // The failed load clears the file type and the file name, and leaves the bitmap empty.
  EXPECT_TRUE(io.Params().FileName.empty());
  EXPECT_EQ(io.IEBitmap()->Width(), 0);
  TMemoryStream ms = StreamOf(bytes);
  // From a stream the format comes from the content, so the same bytes load.
  io.LoadFromStream(ms);
  EXPECT_FALSE(io.Aborting());
  EXPECT_EQ(io.Params().FileType, ftBMP);
  EXPECT_TRUE(io.Params().FileName.empty());
  EXPECT_TRUE(PixelIs(*io.IEBitmap(), 5, 2));
}

TEST(IODispatch, FindStreamFormatSteps) {
  ZIzaraRuDO io;
  struct Case {
    std::string bytes;
    TIEFileType want;
  };
  // "BM" plus twelve bytes, 14 in all.
  std::string bm14 = "BM" + std::string(12, '\x01');
  std::string pcx(200, '\0');
  // A 200-byte block whose first two bytes are 10 and 5 counts as PCX; with 6 as the second byte
  // it does not.
  pcx[0] = 10;
  pcx[1] = 5;
  std::string pcx_bad_version = pcx;
  pcx_bad_version[1] = 6;
  std::string jfif = std::string("JFIF\0\0\0\0\x10\0\0\0", 12) + "x";
  const Case cases[] = {
      {bm14, ftUnknown},                         // "BM" needs more than 14 bytes
      {bm14 + "x", ftBMP},
      {"GIF89a" + std::string(8, '\0'), ftGIF},  // more than 13 bytes
      {"GIF89a" + std::string(7, '\0'), ftUnknown},
      {jfif, ftJPEG},
      {std::string("PCX2\0\0\0\0\0\0\0\0x", 13), ftPCX},
      {std::string("PCX\0\0", 5), ftPCX},
      {pcx, ftPCX},
      {pcx_bad_version, ftUnknown},
      {std::string("TIFF\0\0\0\0\0\0\0\0x", 13), ftTIFF},
      {"II*\0" + std::string(6, '\0'), ftTIFF},
      {std::string("MM\0*", 4) + std::string(6, '\0'), ftTIFF},
      {"MM", ftUnknown},
      {"", ftUnknown},
  };
  for (const Case& c : cases) {
    TMemoryStream ms = StreamOf(c.bytes);
    EXPECT_EQ(io.FindStreamFormat(ms), c.want) << c.bytes.size() << " bytes: " << c.bytes.substr(0, 4);
    // Detection puts the stream back where it started, whatever the result.
    EXPECT_EQ(ms.Position(), 0);
  }
}

TEST(IODispatch, FindStreamFormatStartsAtTheCurrentPosition) {
  ZIzaraRuDO io;
  TMemoryStream ms = StreamOf("junk" + FixtureBytes(2, 2));
  ms.SetPosition(4);
  // The 4 junk bytes are skipped because detection reads from position 4.
  EXPECT_EQ(io.FindStreamFormat(ms), ftBMP);
  EXPECT_EQ(ms.Position(), 4);
}

TEST(IODispatch, MissingFilePassesTheErrorOutAndKeepsThePicture) {
  FixtureCodecScope fixture({ftBMP});
  const std::string dir = MakeTempDir("io");
  WriteFile(dir + "/a.bmp", FixtureBytes(3, 3));
  ZIzaraRuDO io;
  int finished = 0;
  io.OnFinishWork = [&](void*) { ++finished; };
  io.LoadFromFile(dir + "/a.bmp");
  // A successful load calls OnFinishWork once.
  EXPECT_EQ(finished, 1);
  try {
    // Opening a missing file throws EFOpenError carrying the path.
    io.LoadFromFile(dir + "/missing.bmp");
    FAIL() << "no exception";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Path(), dir + "/missing.bmp");
  }
  // OnFinishWork still runs for the failed open, and the earlier 3 x 3 picture stays.
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(io.IEBitmap()->Width(), 3);
  EXPECT_TRUE(PixelIs(*io.IEBitmap(), 2, 2));
}

TEST(IODispatch, FormatWithoutCodecAbortsAndTouchesNothing) {
  ZIzaraRuDO io;
  io.IEBitmap()->Allocate(2, 2, ibf24RGB);
  TMemoryStream ms = StreamOf(std::string(100, 'x'));
  // No FixtureCodecScope is active here; the load must abort with a reason and leave the 2 x 2
  // bitmap.
  io.LoadFromStreamFormat(ms, ftPNG);
  EXPECT_TRUE(io.Aborting());
  EXPECT_FALSE(io.AbortReason().empty());
  EXPECT_EQ(io.IEBitmap()->Width(), 2);
  // A type value outside the known ones also aborts.
  io.LoadFromStreamFormat(ms, static_cast<TIEFileType>(99));
  EXPECT_TRUE(io.Aborting());
}

TEST(IODispatch, TruncatedImageKeepsWhatWasDecoded) {
  FixtureCodecScope fixture({ftBMP});
  std::string bytes = FixtureBytes(4, 10);
  // 11 header bytes, six 12-byte rows and 5 bytes of the seventh row: 88 bytes.
  bytes.resize(11 + 4 * 3 * 6 + 5);  // six whole rows and part of the seventh
  TMemoryStream ms = StreamOf(bytes);
  ZIzaraRuDO io;
  io.LoadFromStream(ms);
  EXPECT_TRUE(io.Aborting());
  EXPECT_EQ(io.AbortReason(), "truncated fixture");
  // The bitmap was allocated at full height before any row was read.
  ASSERT_EQ(io.IEBitmap()->Height(), 10);
  // Row 5 is the last whole row.
  EXPECT_TRUE(PixelIs(*io.IEBitmap(), 3, 5));
  // Row 9 was never read and must be zero.
  EXPECT_EQ(io.IEBitmap()->GetPixelRGB(3, 9), (TIERGB{0, 0, 0}));  // never left uninitialised
}

TEST(IODispatch, ProgressReportsAndUserAbortStops) {
  FixtureCodecScope fixture({ftBMP});
  TMemoryStream ms = StreamOf(FixtureBytes(3, 50));
  ZIzaraRuDO io;
  std::vector<int> seen;
  // Each of the 50 rows adds 100 / 50 = 2 %.
  io.OnProgress = [&](void* sender, int per) {
    EXPECT_EQ(sender, &io);
    seen.push_back(per);
    // Aborting at 20 % makes the reader stop after its tenth row.
    if (per >= 20) io.SetAborting(true);
  };
  io.LoadFromStreamBMP(ms);
  EXPECT_TRUE(io.Aborting());
  ASSERT_EQ(seen.size(), 10u);  // stopped after the unit that reached 20 %
  EXPECT_EQ(seen.front(), 2);
  EXPECT_EQ(seen.back(), 20);
}

TEST(IODispatch, TwoHeadedImagesInOneStream) {
  FixtureCodecScope fixture({ftTIFF, ftPCX});
  TMemoryStream ms;
  ZIzaraRuDO out;
  // Each save is preceded by a 12-byte header with a 4-byte tag and the image length at byte 8.
  out.SetStreamHeaders(true);
  out.IEBitmap()->Allocate(4, 3, ibf24RGB);
  out.IEBitmap()->Fill(clRed);
  out.SaveToStreamTIFF(ms);
  EXPECT_FALSE(out.Aborting());
  out.IEBitmap()->Allocate(2, 5, ibf24RGB);
  out.IEBitmap()->Fill(clBlue);
  out.SaveToStreamPCX(ms);
  // The 4 x 3 and 2 x 5 fixture images take 11 + 36 = 47 and 11 + 30 = 41 bytes; with two headers
  // the stream holds 112 bytes.
  const int64_t first = 11 + 4 * 3 * 3, second = 11 + 2 * 5 * 3;
  EXPECT_EQ(ms.Size(), 24 + first + second);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ms.Memory()), 4), "TIFF");
  EXPECT_EQ(ms.Memory()[8], first);
  // The second header starts at 12 + 47 = 59.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ms.Memory()) + 12 + first, 4), "PCX2");

  ZIzaraRuDO in;
  in.SetStreamHeaders(true);
  ms.SetPosition(0);
  in.LoadFromStreamTIFF(ms);
  EXPECT_FALSE(in.Aborting());
  EXPECT_EQ(in.IEBitmap()->Width(), 4);
  // Loading stops just after the first image, where the PCX header begins.
  EXPECT_EQ(ms.Position(), 12 + first);
  in.LoadFromStreamPCX(ms);
  EXPECT_FALSE(in.Aborting());
  EXPECT_EQ(in.IEBitmap()->Height(), 5);
  // A pixel of the blue fill from the second save.
  EXPECT_EQ(in.IEBitmap()->GetPixelRGB(1, 4), (TIERGB{255, 0, 0}));
  EXPECT_EQ(ms.Position(), ms.Size());
}

TEST(IODispatch, BadOrLyingStreamHeadersAbortWithoutDecoding) {
  FixtureCodecScope fixture({ftTIFF, ftPCX, ftJPEG});
  const std::string img = FixtureBytes(2, 2);
  struct Case {
    std::string header;
    TIEFileType type;
  };
  // A wrong tag, lengths that run past the end of the stream and a wrong PCX tag must all abort
  // before anything is decoded.
  const Case cases[] = {
      {std::string("TIFX\0\0\0\0", 8) + std::string(1, char(img.size())) + std::string(3, '\0'), ftTIFF},
      {std::string("TIFF\0\0\0\0\xff\xff\0\0", 12), ftTIFF},   // length runs past the end
      {std::string("PCX2\0\0\0\0\xff\xff\0\0", 12), ftPCX},
      {std::string("XCX2\0\0\0\0\0\0\0\0", 12), ftPCX},
      {std::string("JFIF\0\0\0\0\xff\xff\0\0", 12), ftJPEG},
  };
  for (const Case& c : cases) {
    TMemoryStream ms = StreamOf(c.header + img);
    ZIzaraRuDO io;
    io.SetStreamHeaders(true);
    io.LoadFromStreamFormat(ms, c.type);
    EXPECT_TRUE(io.Aborting()) << c.header.substr(0, 4);
    EXPECT_EQ(io.IEBitmap()->Width(), 0);
  }
  // The JPEG loader always looks for a header, and reads a plain image when there is none.
  TMemoryStream plain = StreamOf(img);
  ZIzaraRuDO io;
  io.LoadFromStreamJPEG(plain);
  EXPECT_FALSE(io.Aborting());
  EXPECT_EQ(io.IEBitmap()->Width(), 2);
}

TEST(IODispatch, OldStylePcxHeaderIsFourBytes) {
  FixtureCodecScope fixture({ftPCX});
  // The four-byte "PCX\0" header is accepted in front of the image.
  TMemoryStream ms = StreamOf(std::string("PCX\0", 4) + FixtureBytes(3, 2));
  ZIzaraRuDO io;
  io.SetStreamHeaders(true);
  io.LoadFromStreamPCX(ms);
  EXPECT_FALSE(io.Aborting());
  EXPECT_EQ(io.IEBitmap()->Width(), 3);
}

TEST(IODispatch, ParamsFromFileChecksContentAgainstExtension) {
  FixtureCodecScope fixture({ftBMP, ftPCX});
  const std::string dir = MakeTempDir("io");
  WriteFile(dir + "/good.bmp", FixtureBytes(7, 9, 300, 150));
  WriteFile(dir + "/bad.pcx", FixtureBytes(7, 9));
  ZIzaraRuDO io;
  io.ParamsFromFile(dir + "/good.bmp");
  EXPECT_EQ(io.Params().FileType, ftBMP);
  EXPECT_EQ(io.Params().Width, 7);
  EXPECT_EQ(io.Params().DpiX, 300);
  // Only parameters are read; the bitmap stays empty.
  EXPECT_EQ(io.IEBitmap()->Width(), 0);  // nothing decoded
  // bad.pcx holds fixture content with a "BM" header under a .pcx name, so the content check fails
  // and the type is ftUnknown.
  io.ParamsFromFile(dir + "/bad.pcx");
  EXPECT_EQ(io.Params().FileType, ftUnknown);
  // By content alone the same file is BMP.
  EXPECT_EQ(io.FindFileFormat(dir + "/bad.pcx", false), ftBMP);
  EXPECT_EQ(io.FindFileFormat(dir + "/missing.bmp", false), ftUnknown);
  // A missing file gives ftUnknown here instead of throwing.
  io.ParamsFromFile(dir + "/missing.bmp");
  EXPECT_EQ(io.Params().FileType, ftUnknown);
}

TEST(IODispatch, RegisteredFormatLoadsAndSavesByExtension) {
  // Captureless callbacks count through statics; reset so that --gtest_repeat runs pass too.
  static int reads, writes;
  reads = writes = 0;
  TIEFormatEntry e;
  // The saved name p.ZxR matching the extension list ZXR shows that the match ignores case.
  e.FileType = 15;
  e.DisplayName = "Test Raw";
  e.ExtensionList = "ZXR";
  // Reads one byte as a 1 x 1 image at 50 DPI; with paramsOnly the bitmap is left alone.
  e.Reader = [](TStream& s, TIEBitmap& b, TIOParamsVals& p, bool paramsOnly, TProgressRec&) {
    ++reads;
    uint8_t v = 0;
    s.Read(&v, 1);
    p.Width = p.Height = 1;
    p.DpiX = p.DpiY = 50;
    if (!paramsOnly) {
      b.Allocate(1, 1, ibf24RGB);
      b.ScanLine(0)[0] = v;
    }
  };
  // Writes only the first byte of the first row.
  e.Writer = [](TStream& s, TIEBitmap& b, TIOParamsVals&, TProgressRec&) {
    ++writes;
    s.Write(b.ScanLine(0), 1);
  };
  RegisterFormat(e);
  const std::string dir = MakeTempDir("io");
  {
    ZIzaraRuDO io;
    io.IEBitmap()->Allocate(1, 1, ibf8Gray);
    io.IEBitmap()->ScanLine(0)[0] = 77;
    // The grey bitmap is converted to 24-bit in place before the writer gets it, and byte 0 is
    // still 77.
    io.SaveToFile(dir + "/p.ZxR");
    EXPECT_FALSE(io.Aborting());
    EXPECT_EQ(io.IEBitmap()->PixelFormat(), ibf24RGB);  // converted in place before writing
    EXPECT_EQ(io.Params().FileType, 15);
    ZIzaraRuDO in;
    in.LoadFromFile(dir + "/p.ZxR");
    EXPECT_FALSE(in.Aborting());
    EXPECT_EQ(in.Params().FileType, 15);
    EXPECT_EQ(in.IEBitmap()->ScanLine(0)[0], 77);
    // Forcing type 15 reads the file a second time, hence two reads.
    in.LoadFromFileFormat(dir + "/p.ZxR", static_cast<TIEFileType>(15));
    EXPECT_FALSE(in.Aborting());
  }
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(writes, 1);
  // Only EXPECT checks are used above, so this line always runs and the registration does not
  // outlive the test.
  UnregisterFormat(15);
}

TEST(IODispatch, AdjustDpiMakesPixelsSquare) {
  struct Case {
    int w, h, dx, dy, nw, nh, ndx, ndy;
  };
  // 100 x 200 at 72 x 144: the width doubles to 200 and both resolutions become 144. 200 x 100 at
  // the same resolutions: the height halves to 50 and both become 72. Equal resolutions change
  // nothing.
  const Case cases[] = {{100, 200, 72, 144, 200, 200, 144, 144},
                        {200, 100, 72, 144, 200, 50, 72, 72},
                        {30, 40, 96, 96, 30, 40, 96, 96}};
  // Filtered and unfiltered resizing must give the same sizes.
  for (bool filtered : {false, true}) {
    for (const Case& c : cases) {
      FixtureCodecScope fixture({ftBMP});
      TMemoryStream ms = StreamOf(FixtureBytes(c.w, c.h, c.dx, c.dy));
      ZIzaraRuDO io;
      io.SetAutoAdjustDPI(true);
      io.SetFilteredAdjustDPI(filtered);
      io.LoadFromStreamBMP(ms);
      EXPECT_EQ(io.IEBitmap()->Width(), c.nw);
      EXPECT_EQ(io.IEBitmap()->Height(), c.nh);
      EXPECT_EQ(io.Params().Width, c.nw);
      EXPECT_EQ(io.Params().DpiX, c.ndx);
      EXPECT_EQ(io.Params().DpiY, c.ndy);
    }
  }
}

TEST(IODispatch, AdjustDpiRefusesAbsurdResolutionPairs) {
  FixtureCodecScope fixture({ftBMP});
  TMemoryStream ms = StreamOf(FixtureBytes(300, 200, 1, 60000));
  ZIzaraRuDO io;
  io.SetAutoAdjustDPI(true);
  io.LoadFromStreamBMP(ms);  // a 60000:1 stretch would ask for 12 million rows
  EXPECT_EQ(io.IEBitmap()->Width(), 300);
  EXPECT_EQ(io.IEBitmap()->Height(), 200);
  EXPECT_EQ(io.Params().DpiX, 1);
  EXPECT_EQ(io.Params().DpiY, 60000);
}

TEST(IODispatch, NearestAdjustTakesTruncatedSourcePixels) {
  FixtureCodecScope fixture({ftBMP});
  TMemoryStream ms = StreamOf(FixtureBytes(10, 20, 100, 300));
  ZIzaraRuDO io;
  io.LoadFromStreamBMP(ms);
  // AutoAdjustDPI is off, so the load keeps 10 x 20; adjusting makes the width 10 * 300 / 100 =
  // 30.
  io.AdjustDPI();  // 10 x 20 at 100 x 300 becomes 30 x 20
  ASSERT_EQ(io.IEBitmap()->Width(), 30);
  // Nearest sampling takes source column x * 10 / 30, truncated: target column 29 reads column 9,
  // and the fixture's blue byte is that column number.
  for (int x = 0; x < 30; ++x) EXPECT_EQ(io.IEBitmap()->GetPixelRGB(x, 7).b, x * 10 / 30);
}
