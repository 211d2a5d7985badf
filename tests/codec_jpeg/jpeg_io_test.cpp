// The codec through the I/O component: loaders and savers by name and stream, content
// detection, the "JFIF" stream header, parameter reads and IPTC data carried in APP13.
#include <gtest/gtest.h>

#include "codecs/jpeg/jpeg_codec.h"
#include "codecs/jpeg/jpeg_install.h"
#include "io/image_io.h"
#include "platform/stream.h"
#include "tests/codec_jpeg/jpeg_test_util.h"
#include "tests/common/test_util.h"

namespace {

class JpegIO : public ::testing::Test {
 protected:
  // The codec is installed before each test so that the I/O component can find it by file type.
  void SetUp() override { IEInstallJPEGCodec(); }
};

TEST_F(JpegIO, SaveAndLoadByFileNameAndStream) {
  const std::string dir = MakeTempDir("jpeg_io");
  ZIzaraRuDO out;
  FillPattern(*out.IEBitmap(), 90, 60);
  out.Params().JpegQuality = 95;
  out.Params().DpiX = 200;
  out.Params().DpiY = 100;
  // The upper-case extension still selects the JPEG saver.
  out.SaveToFile(dir + "/a.JPG");
  ASSERT_FALSE(out.Aborting());

  ZIzaraRuDO in;
  in.LoadFromFile(dir + "/a.JPG");
  ASSERT_FALSE(in.Aborting()) << in.AbortReason();
  EXPECT_EQ(in.Params().FileType, ftJPEG);
  EXPECT_EQ(in.Params().DpiX, 200);
  EXPECT_EQ(in.Params().DpiY, 100);
  // The tolerance of 6 allows for lossy coding at quality 95, while the resolution must round-trip
  // exactly.
  EXPECT_LE(MaxDifference(*in.IEBitmap(), *out.IEBitmap()), 6);

  TMemoryStream ms;
  ms.LoadFromFile(dir + "/a.JPG");
  // FindStreamFormat and LoadFromStream both start from the stream position, so it is reset after
  // LoadFromFile.
  ms.SetPosition(0);
  ZIzaraRuDO byStream;
  EXPECT_EQ(byStream.FindStreamFormat(ms), ftJPEG);
  byStream.LoadFromStream(ms);
  ASSERT_FALSE(byStream.Aborting());
  // Loading from a stream must give exactly the same pixels as loading the same file by name.
  EXPECT_EQ(MaxDifference(*byStream.IEBitmap(), *in.IEBitmap()), 0);

  ZIzaraRuDO params;
  params.ParamsFromFile(dir + "/a.JPG");
  EXPECT_EQ(params.Params().FileType, ftJPEG);
  EXPECT_EQ(params.Params().Width, 90);
  // ParamsFromFile fills in the header fields but never allocates the bitmap.
  EXPECT_EQ(params.IEBitmap()->Width(), 0);
}

TEST_F(JpegIO, TwoHeadedImagesInOneStream) {
  ZIzaraRuDO out;
  // Stream headers let several images be written one after another into one stream and read back
  // in the same order.
  out.SetStreamHeaders(true);
  TMemoryStream ms;
  FillPattern(*out.IEBitmap(), 30, 20);
  out.SaveToStreamJPEG(ms);
  FillPattern(*out.IEBitmap(), 50, 10);
  out.Params().JpegColorSpace = ioJpegGrayScale;
  out.SaveToStreamJPEG(ms);
  ASSERT_FALSE(out.Aborting());
  ms.SetPosition(0);
  ZIzaraRuDO in;
  in.LoadFromStream(ms);
  ASSERT_FALSE(in.Aborting()) << in.AbortReason();
  EXPECT_EQ(in.IEBitmap()->Width(), 30);
  // The second load starts where the first one left the stream.
  in.LoadFromStream(ms);
  ASSERT_FALSE(in.Aborting()) << in.AbortReason();
  EXPECT_EQ(in.IEBitmap()->Width(), 50);
  EXPECT_EQ(in.Params().SamplesPerPixel, 1);
  // After both images are read, the stream must sit at its end, so no trailing bytes of either
  // image are left.
  EXPECT_EQ(ms.Position(), ms.Size());
}

TEST_F(JpegIO, IptcTravelsInApp13) {
  const std::string dir = MakeTempDir("jpeg_iptc");
  ZIzaraRuDO out;
  FillPattern(*out.IEBitmap(), 16, 16);
  // The arguments are passed as they stand: 2, 120, a length of 7, and the seven-byte text.
  out.Params().IPTC.AddItem(2, 120, 7, "caption");
  out.SaveToFile(dir + "/i.jpg");
  ASSERT_FALSE(out.Aborting());
  ZIzaraRuDO in;
  in.LoadFromFile(dir + "/i.jpg");
  ASSERT_FALSE(in.Aborting());
  // 237 is 0xED, the APP13 marker, which must appear in the kept marker list.
  EXPECT_GE(in.Params().JpegMarkers.IndexOf(237), 0);
  ASSERT_EQ(in.Params().IPTC.Count(), 1);
  EXPECT_EQ(in.Params().IPTC.DataSetNumber(0), 120);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.Params().IPTC.ItemData(0)), 7), "caption");
}

TEST_F(JpegIO, BadFilesAbortAndWriterFailuresPassOut) {
  const std::string dir = MakeTempDir("jpeg_bad");
  const std::string good = EncodePattern(256, 256, [](TIOParamsVals& p) { p.JpegQuality = 90; });
  WriteBytes(dir + "/cut.jpg", good.substr(0, good.size() / 2));
  // 100 zero bytes of junk before the start of image is exactly the distance the start search no
  // longer covers.
  WriteBytes(dir + "/junk.jpg", std::string(100, '\0') + good);
  ZIzaraRuDO io;
  io.LoadFromFile(dir + "/cut.jpg");
  EXPECT_TRUE(io.Aborting());
  EXPECT_EQ(io.AbortReason(), "truncated JPEG data");
  // Even though the load aborted, the bitmap keeps the full width of the cut image.
  EXPECT_EQ(io.IEBitmap()->Width(), 256);  // the rows decoded so far are shown
  io.LoadFromFile(dir + "/junk.jpg");
  EXPECT_TRUE(io.Aborting());

  ZIzaraRuDO out;
  FillPattern(*out.IEBitmap(), 8, 8);
  std::string big(65534, 'x');
  // A segment's 16-bit length counts its own two bytes, so 65,534 bytes of data cannot be written.
  // The saver must throw and also set the aborting flag.
  out.Params().JpegMarkers.AddMarker(0xE3, big.data(), static_cast<uint16_t>(big.size()));
  TMemoryStream ms;
  EXPECT_THROW(out.SaveToStreamJPEG(ms), EIEJpegException);
  EXPECT_TRUE(out.Aborting());
}

}  // namespace
