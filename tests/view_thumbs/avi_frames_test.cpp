// Video frames through FFmpeg into the grid, from AVIs the test writes itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "codecs/avi/avi_frames.h"
#include "image/ie_bitmap.h"
#include "platform/system_info.h"
#include "tests/common/test_util.h"
#include "tests/view_thumbs/avi_writer.h"
#include "tests/view_thumbs/thumb_fixtures.h"
#include "view/multi_image_io.h"

namespace {

// A single temporary directory, made on the first call and reused by every test here.
std::string Dir() {
  static const std::string d = MakeTempDir("avi_frames");
  return d;
}

// Checks the frame count, then compares the centre pixel of each frame with the colour the writer
// gave that frame, within the tolerance.
void ExpectFrames(GridHost& h, int n, int tolerance) {
  ASSERT_EQ(h->ImageCount(), n);
  for (int i = 0; i < n; ++i) {
    TBitmap b;
    ASSERT_TRUE(h->CopyImage(i, b)) << i;
    EXPECT_TRUE(SameColor(PixelOf(b, b.Width() / 2, b.Height() / 2), TestFrameColor(i), tolerance)) << "frame " << i;
  }
}

}  // namespace

// Raw BGR24 and BGRA must match exactly. The lossy codecs and the 555 format get a tolerance. A
// missing encoder is reported as a failure, not skipped.
TEST(AviFrames, VideoKindsGiveEveryFrameInOrder) {
  struct Case {
    TTestVideo kind;
    const char* name;
    int tolerance;
    int bits, samples;
  } cases[] = {{TTestVideo::Mjpeg, "mjpeg.avi", 12, 8, 3},     {TTestVideo::RawBgr24, "raw24.avi", 0, 8, 3},
               {TTestVideo::RawRgb555, "raw16.avi", 8, 8, 3},  {TTestVideo::RawBgra, "raw32.avi", 0, 8, 3},
               {TTestVideo::Mpeg4, "mpeg4.avi", 16, 8, 3},     {TTestVideo::H264, "h264.avi", 16, 8, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!CanWriteTestVideo(c.kind)) {
      ADD_FAILURE() << "no encoder to write " << c.name;
      continue;
    }
    const std::string path = Dir() + "/" + c.name;
    ASSERT_TRUE(WriteTestAvi(path, c.kind, 64, 48, 6, 25));
    GridHost h(400, 150);
    std::vector<int> progress;
    h->MIO().OnProgress = [&](void*, int p) { progress.push_back(p); };
    h->MIO().LoadFromFile(path);
    EXPECT_FALSE(h->MIO().Aborting()) << h->MIO().AbortReason();
    ExpectFrames(h, 6, c.tolerance);
    for (int i = 0; i < 6; ++i) {
      // 25 frames per second gives 1000 / 25 = 40 ms per frame.
      EXPECT_EQ(h->ImageDelayTime(i), 40);  // 25 frames per second
      const TIOParamsVals* p = h->MIO().Params(i);
      EXPECT_EQ(p->Width, 64);
      EXPECT_EQ(p->Height, 48);
      EXPECT_EQ(p->BitsPerSample, c.bits);
      EXPECT_EQ(p->SamplesPerPixel, c.samples);
      EXPECT_EQ(p->FileType, ftUnknown);
      EXPECT_EQ(p->FileName, path);
      EXPECT_EQ(p->DpiX, DefaultDpiX);
      EXPECT_EQ(p->GifImageIndex, i);
    }
    // Progress is reported before each frame as i*100/6, truncated. For example, frame 5 gives 83,
    // and no 100 appears.
    EXPECT_EQ(progress, (std::vector<int>{0, 16, 33, 50, 66, 83}));
  }
}

// Four 32x16 frames at 10 frames per second, so each delay is 100 ms.
TEST(AviFrames, PaletteFramesBecome24BitWithEightBitParameters) {
  const std::string path = Dir() + "/pal8.avi";
  ASSERT_TRUE(WriteTestAvi(path, TTestVideo::RawPal8, 32, 16, 4, 10));
  GridHost h(400, 150);
  h->MIO().LoadAVIFrames(path);
  EXPECT_FALSE(h->MIO().Aborting()) << h->MIO().AbortReason();
  ExpectFrames(h, 4, 0);
  TBitmap b;
  ASSERT_TRUE(h->CopyImage(0, b));
  EXPECT_EQ(b.PixelFormat(), pf24bit);
  // The bitmap is 24-bit, but the parameters describe the source as 8 bits, 1 sample.
  EXPECT_EQ(h->MIO().Params(2)->BitsPerSample, 8);
  EXPECT_EQ(h->MIO().Params(2)->SamplesPerPixel, 1);
  EXPECT_EQ(h->ImageDelayTime(0), 100);
}

TEST(AviFrames, FramesGoInAtTheSelectionAndTheStoreIsReservedOnce) {
  const std::string path = Dir() + "/insert.avi";
  ASSERT_TRUE(WriteTestAvi(path, TTestVideo::RawBgr24, 16, 16, 3, 25));
  GridHost h(400, 150);
  // Two empty images with the second selected. The three frames go in at index 1, pushing that
  // empty image to index 4.
  h->InsertImage(0);
  h->InsertImage(1);
  h->SelectImage(1);
  h->MIO().LoadFromFileAVI(path);
  ASSERT_EQ(h->ImageCount(), 5);
  EXPECT_FALSE(h->HasPicture(0));
  EXPECT_TRUE(h->HasPicture(1));
  EXPECT_TRUE(h->HasPicture(3));
  EXPECT_FALSE(h->HasPicture(4));
  // Index 3 holds the third frame, yet its page index is 3, following the grid position.
  EXPECT_EQ(h->MIO().Params(3)->TiffPageIndex, 3);
}

TEST(AviFrames, TruncatedVideoKeepsTheFramesRead) {
  const std::string path = Dir() + "/whole.avi";
  ASSERT_TRUE(WriteTestAvi(path, TTestVideo::RawBgr24, 64, 48, 10, 25));
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // Half the file: the header and about half of the frames.
  const std::string cut = Dir() + "/cut.avi";
  // Keeps the first half of the bytes, so the header and roughly half of the ten frames survive.
  WriteBytes(cut, bytes.substr(0, bytes.size() / 2));
  GridHost h(400, 150);
  h->MIO().LoadFromFile(cut);
  // The load aborts, but the frames decoded before the cut stay in the grid, each still exact.
  EXPECT_TRUE(h->MIO().Aborting());
  EXPECT_GT(h->ImageCount(), 0);
  EXPECT_LT(h->ImageCount(), 10);
  ExpectFrames(h, h->ImageCount(), 0);
}

TEST(AviFrames, BadFilesSetAbortingWithoutFrames) {
  GridHost h(400, 150);
  const std::string garbage = Dir() + "/garbage.avi";
  WriteBytes(garbage, std::string("RIFF\x10\0\0\0AVI LIST\xFF\xFF\xFF\x7F", 20) + std::string(200, '\x55'));
  const std::string empty = Dir() + "/empty.avi";
  WriteBytes(empty, "");
  // The same host loads the garbage file, the empty file and a file that does not exist. Each load
  // must abort with a reason and leave the grid empty.
  for (const std::string& name : {garbage, empty, Dir() + "/missing.avi"}) {
    h->MIO().LoadFromFile(name);
    EXPECT_TRUE(h->MIO().Aborting()) << name;
    EXPECT_FALSE(h->MIO().AbortReason().empty());
    EXPECT_EQ(h->ImageCount(), 0) << name;
  }
}

TEST(AviFrames, FramesBeyondTheImageLimitsAreRefused) {
  const std::string path = Dir() + "/big.avi";
  ASSERT_TRUE(WriteTestAvi(path, TTestVideo::RawBgr24, 320, 240, 2, 25));
  const uint64_t saved = IEMaxImageBytes();
  // A 320x240 24-bit frame needs 230400 bytes, above this 100000 limit. The old limit is restored
  // right after the load.
  SetIEMaxImageBytes(100 * 1000);
  GridHost h(400, 150);
  h->MIO().LoadFromFile(path);
  SetIEMaxImageBytes(saved);
  EXPECT_TRUE(h->MIO().Aborting());
  EXPECT_EQ(h->ImageCount(), 0);
}

TEST(AviFrames, ReaderStopsWhenAsked) {
  const std::string path = Dir() + "/stop.avi";
  ASSERT_TRUE(WriteTestAvi(path, TTestVideo::Mjpeg, 32, 32, 8, 25));
  int seen = 0;
  std::string reason;
  TIEAviStreamInfo got;
  // Calls the reader directly. The info callback returns true to go on, and the frame callback
  // returns false on the third frame.
  const bool ok = IEReadAviFrames(
      path,
      [&](const TIEAviStreamInfo& i) {
        got = i;
        return true;
      },
      [&](int, TIEBitmap& b) {
        EXPECT_EQ(b.PixelFormat(), ibf24RGB);
        return ++seen < 3;
      },
      reason);
  // Stopping on request still counts as success, and the stream info reports all 8 frames even
  // though only 3 were read.
  EXPECT_TRUE(ok) << reason;
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(got.frames, 8);
  EXPECT_EQ(got.delayMs, 40);
  EXPECT_EQ(got.width, 32);
}
