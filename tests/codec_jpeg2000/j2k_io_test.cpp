// The codec through the I/O component: both installs, loaders and savers by name and stream,
// the type recorded by the loader used, content detection and parameter reads.
#include <gtest/gtest.h>

#include "codecs/jpeg2000/jpeg2000_install.h"
#include "io/image_io.h"
#include "platform/stream.h"
#include "tests/codec_jpeg2000/j2k_test_util.h"
#include "tests/common/test_util.h"

namespace {

class J2kIO : public ::testing::Test {
 protected:
  // Runs before each test, so every test starts with the JPEG 2000 codec installed.
  void SetUp() override { IEInstallJPEG2000Codec(); }
};

struct TIOCase {
  const char* file;
  TIEFileType type;
  // Compared at byte offset at with an explicit length, so std::string takes exactly these bytes.
  const char* magic;
  size_t at;
  size_t magicLength;
};

TEST_F(J2kIO, SaveLoadDetectAndReadParamsByType) {
  const std::string dir = MakeTempDir("j2k_io");
  // The upper-case extension is still expected to produce the code stream form, with its magic at
  // offset 0.
  const TIOCase cases[] = {{"a.jp2", ftJP2, "jP  \r\n\x87\n", 4, 8}, {"a.J2K", ftJ2K, "\xFF\x4F\xFF\x51", 0, 4}};
  for (const TIOCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir + "/" + c.file;
    ZIzaraRuDO out;
    FillPattern(*out.IEBitmap(), 50, 30);
    out.SaveToFile(path);
    ASSERT_FALSE(out.Aborting());
    EXPECT_EQ(ReadBytes(path).substr(c.at, c.magicLength), std::string(c.magic, c.magicLength));

    ZIzaraRuDO in;
    in.LoadFromFile(path);
    ASSERT_FALSE(in.Aborting()) << in.AbortReason();
    EXPECT_EQ(in.Params().FileType, c.type);
    EXPECT_EQ(in.IEBitmap()->Width(), 50);
    int a[3], b[3];
    PixelRGB(*in.IEBitmap(), 17, 11, a);
    PixelRGB(*out.IEBitmap(), 17, 11, b);
    // Exact equality at one pixel, so the default save is expected to be lossless.
    EXPECT_EQ(std::vector<int>(a, a + 3), std::vector<int>(b, b + 3));

    TMemoryStream ms;
    ms.LoadFromFile(path);
    // FindStreamFormat must leave the position at 0, so a later load can still read from the
    // start.
    ms.SetPosition(0);
    ZIzaraRuDO byStream;
    EXPECT_EQ(byStream.FindStreamFormat(ms), c.type);
    EXPECT_EQ(ms.Position(), 0);

    ZIzaraRuDO params;
    params.ParamsFromFile(path);
    EXPECT_EQ(params.Params().FileType, c.type);
    EXPECT_EQ(params.Params().Width, 50);
    EXPECT_EQ(params.Params().Height, 30);
    // ParamsFromFile fills only the parameters; the bitmap stays empty.
    EXPECT_EQ(params.IEBitmap()->Width(), 0);
  }
}

TEST_F(J2kIO, TheLoaderUsedDecidesTheRecordedType) {
  const std::string dir = MakeTempDir("j2k_io_type");
  ZIzaraRuDO out;
  FillPattern(*out.IEBitmap(), 20, 10);
  out.SaveToFileJP2(dir + "/x.jp2");
  ASSERT_FALSE(out.Aborting());
  ZIzaraRuDO asCodeStream;
  asCodeStream.LoadFromFileJ2K(dir + "/x.jp2");  // either signature is read
  ASSERT_FALSE(asCodeStream.Aborting());
  // The recorded type follows the loader that was called, not the file's signature.
  EXPECT_EQ(asCodeStream.Params().FileType, ftJ2K);
  EXPECT_EQ(asCodeStream.IEBitmap()->Width(), 20);
}

TEST_F(J2kIO, BilevelImagesSaveAsOneBitGrey) {
  const std::string dir = MakeTempDir("j2k_io_bits");
  ZIzaraRuDO out;
  out.IEBitmap()->Allocate(16, 4, ibf1Bit);
  // Each row gets 0xC3 >> y in its first two bytes, so the rows differ bit by bit.
  for (int y = 0; y < 4; ++y) out.IEBitmap()->ScanLine(y)[0] = out.IEBitmap()->ScanLine(y)[1] = static_cast<uint8_t>(0xC3 >> y);
  out.SaveToFile(dir + "/b.j2k");
  ASSERT_FALSE(out.Aborting());
  TOpjInfo info;
  ASSERT_TRUE(OpjInfo(ReadBytes(dir + "/b.j2k"), info));
  EXPECT_EQ(info.numcomps, 1);
  EXPECT_EQ(info.prec, 1);
  ZIzaraRuDO in;
  in.LoadFromFile(dir + "/b.j2k");
  ASSERT_FALSE(in.Aborting());
  EXPECT_EQ(in.IEBitmap()->PixelFormat(), ibf1Bit);
  // Row 2 must come back as 0xC3 >> 2 = 0x30, and the pixel format as one bit.
  EXPECT_EQ(in.IEBitmap()->ScanLine(2)[0], static_cast<uint8_t>(0xC3 >> 2));
}

}  // namespace
