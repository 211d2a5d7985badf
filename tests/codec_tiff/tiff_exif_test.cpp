// The EXIF block of JPEG files and old-style JPEG pages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codecs/jpeg/jpeg_codec.h"
#include "codecs/tiff/tiff_codec.h"
#include "io/codec_types.h"
#include "platform/stream.h"
#include "tiff_test_util.h"

namespace {

// Encodes a flat mid-grey RGB image (every sample byte 0x80) through WriteJPEG with default
// parameters and returns the JPEG bytes, so a thumbnail page can embed a real JPEG stream.
std::string SmallJpeg(int w, int h) {
  TIEBitmap bmp;
  bmp.Allocate(w, h, ibf24RGB);
  for (int y = 0; y < h; ++y) std::memset(bmp.ScanLine(y), 0x80, static_cast<size_t>(bmp.RowLen()));
  TIOParamsVals p(nullptr);
  TMemoryStream out;
  bool aborting = false;
  TProgressRec progress;
  // The abort flag is a local that stays false; the pointer must stay valid for the whole
  // WriteJPEG call.
  progress.Aborting = &aborting;
  WriteJPEG(out, bmp, p, progress);
  return std::string(reinterpret_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
}

// An EXIF payload: page 0 with camera tags and an Exif IFD, page 1 an old-style JPEG thumbnail.
std::string ExifBlock() {
  TiffBuilder b(false);
  // The Exif IFD is built first because its offset goes into tag 34665 of page 0. The UserComment
  // (37510) is an 8-byte character code followed by the text, and the length 19 is given
  // explicitly because the embedded NULs would end a C string.
  const uint32_t exif = b.Ifd({Rational(33434, 1, 250), Rational(33437, 28, 10), Short(34855, {200, 400}),
                               Undefined(36864, "0230"), Ascii(36867, "2020:01:02 03:04:05"), Short(37383, {5}),
                               Undefined(37510, std::string("ASCII\0\0\0hello there", 19)), Short(40962, {640})});
  // Page 0 carries description, make, model, orientation 6, XResolution 72/1, ResolutionUnit 2 and
  // the pointer to the Exif IFD.
  b.Page({Ascii(270, "a picture"), Ascii(271, "Camera Co"), Ascii(272, "Model 9"), Short(274, {6}),
          Rational(282, 72, 1), Short(296, {2}), Long(34665, {exif})});
  const std::string jpeg = SmallJpeg(8, 6);
  // Blob stores the JPEG bytes in the file and returns their offset, which tag 513 records, with
  // tag 514 giving the byte count.
  const uint32_t at = b.Blob(jpeg);
  // Page 1 is 8 x 6 with compression 6 (old-style JPEG), so its pixels come only from the
  // interchange stream located by tags 513 and 514.
  b.Page({Long(256, {8}), Long(257, {6}), Short(259, {6}), Long(513, {at}), Long(514, {static_cast<uint32_t>(jpeg.size())})});
  // The 6-byte "Exif\0\0" signature precedes the TIFF data; the explicit length keeps both NULs.
  return std::string("Exif\0\0", 6) + b.Bytes();
}

TEST(TiffExif, BlockFillsTheExifGroupAndTheThumbnail) {
  const std::string block = ExifBlock();
  TIOParamsVals p(nullptr);
  // A non-EXIF field is preset so the test can show that ReadExifBlock leaves it alone.
  p.DpiX = 33;
  ASSERT_TRUE(ReadExifBlock(reinterpret_cast<const uint8_t*>(block.data()), static_cast<int64_t>(block.size()), p));
  EXPECT_TRUE(p.ExifHasData);
  EXPECT_EQ(p.ExifImageDescription, "a picture");
  EXPECT_EQ(p.ExifMake, "Camera Co");
  EXPECT_EQ(p.ExifModel, "Model 9");
  EXPECT_EQ(p.ExifOrientation, 6);
  EXPECT_DOUBLE_EQ(p.ExifXResolution, 72);
  EXPECT_DOUBLE_EQ(p.ExifExposureTime, 1.0 / 250);
  EXPECT_DOUBLE_EQ(p.ExifFNumber, 2.8);
  EXPECT_EQ(p.ExifISOSpeedRatings[0], 200);
  EXPECT_EQ(p.ExifISOSpeedRatings[1], 400);
  EXPECT_EQ(p.ExifVersion, "0230");
  EXPECT_EQ(p.ExifDateTimeOriginal, "2020:01:02 03:04:05");
  EXPECT_EQ(p.ExifMeteringMode, 5);
  EXPECT_EQ(p.ExifPixelXDimension, 640);
  // The character code keeps its trailing NULs and is held apart from the comment text.
  EXPECT_EQ(p.ExifUserCommentCode, std::string("ASCII\0\0\0", 8));
  EXPECT_EQ(p.ExifUserComment, "hello there");
  EXPECT_EQ(p.DpiX, 33);  // the caller's own parameters stay
  ASSERT_NE(p.ExifThumbnail, nullptr);
  EXPECT_EQ(p.ExifThumbnail->Width(), 8);
  EXPECT_EQ(p.ExifThumbnail->Height(), 6);
  // Allows 3 levels of JPEG loss around the flat 0x80 grey that SmallJpeg encoded.
  EXPECT_NEAR(p.ExifThumbnail->GetPixelRGB(3, 3).g, 0x80, 3);
}

TEST(TiffExif, NotAnExifBlock) {
  TIOParamsVals p(nullptr);
  // A JFIF signature rather than "Exif\0\0": the block is rejected and nothing is marked as
  // present.
  const std::string jfif("JFIF\0\x01\x02", 7);
  EXPECT_FALSE(ReadExifBlock(reinterpret_cast<const uint8_t*>(jfif.data()), static_cast<int64_t>(jfif.size()), p));
  EXPECT_FALSE(p.ExifHasData);
  // A damaged block still answers true but fills what it can, without failing.
  const std::string broken = ExifBlock().substr(0, 40);
  EXPECT_TRUE(ReadExifBlock(reinterpret_cast<const uint8_t*>(broken.data()), static_cast<int64_t>(broken.size()), p));
  EXPECT_TRUE(p.ExifHasData);
  // Only the signature, nothing after it.
  const std::string bare("Exif\0\0", 6);
  // The same parameters are reused from the calls above; the call still returns true with no TIFF
  // data after the signature.
  EXPECT_TRUE(ReadExifBlock(reinterpret_cast<const uint8_t*>(bare.data()), 6, p));
}

TEST(TiffExif, OldStyleJpegPageInATiffFile) {
  const std::string block = ExifBlock();
  TiffReadOptions o;
  o.Page = 1;
  // Dropping the 6 signature bytes leaves a plain TIFF file; Page = 1 selects the old-style JPEG
  // thumbnail.
  const TiffRead r = ReadTiffBytes(block.substr(6), o);
  ASSERT_FALSE(r.Aborting) << r.Reason;
  EXPECT_EQ(r.Params->TiffCompression, ioTiffOldJPEG);
  EXPECT_EQ(r.Bitmap->Width(), 8);
  // Both directories are counted even though only page 1 is decoded.
  EXPECT_EQ(r.Pages, 2);
}

}  // namespace
