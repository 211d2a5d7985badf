// Hostile GIFs: frames their own data cannot fill, data that breaks off, code sizes above 8,
// and the process-wide image limit. Every file is built here, byte by byte.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "codecs/gif/gif_codec.h"
#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "tests/codec_gif/gif_test_util.h"

namespace {

const TIERGB kBlack = CreateRGB(0, 0, 0);

// Sets the process-wide image limit for one test and restores it afterwards.
class TLimitGuard {
 public:
  explicit TLimitGuard(uint64_t bytes) { SetIEMaxImageBytes(bytes); }
  ~TLimitGuard() { SetIEMaxImageBytes(saved_); }

 private:
  uint64_t saved_ = IEMaxImageBytes();
};

int64_t PeakRssBytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<int64_t>(u.ru_maxrss) * 1024;
}

// A comment extension of about `bytes` bytes in full 255-byte sub-blocks.
TBytes CommentBytes(size_t bytes) {
  TBytes out = "\x21\xFE";
  for (size_t done = 0; done < bytes; done += 255) {
    out += '\xFF';
    out.append(255, 'x');
  }
  out += '\0';
  return out;
}

// A two-colour screen of w x h, one frame of the same size whose image data is two bytes at
// code size 2 in one sub-block (a clear code and four zero indices), then `comment` and the
// trailer.
TBytes Bomb(int w, int h, size_t comment) {
  TGifBuilder b;
  b.Header("GIF89a", w, h, 0x80).Table({kBlack, CreateRGB(255, 255, 255)}).Descriptor(0, 0, w, h, 0);
  b.Raw(TBytes("\x02\x02\x04\x00\x00", 5)).Raw(CommentBytes(comment)).Trailer();
  return b.bytes;
}

TEST(GifHostile, AFrameIsSizedByItsOwnImageDataNotByTheRestOfTheFile) {
  // The reported bomb: 65535 x 16384 (3.2 GB at 24 bits, under a 4 GiB limit) from two bytes
  // of image data followed by 75 KB of comments.
  TLimitGuard limit(uint64_t{4} << 30);
  const int64_t before = PeakRssBytes();
  struct Case {
    const char* name;
    int w, h;
    size_t comment;
  };
  const Case cases[] = {{"65535x16384, 75 KB of comments", 65535, 16384, 75000},
                        {"4000x4000, 75 KB of comments", 4000, 4000, 75000},
                        {"6000x1, no comments", 6000, 1, 0}};
  for (const Case& c : cases) {
    auto r = ReadGifBytes(Bomb(c.w, c.h, c.comment));
    EXPECT_TRUE(r->aborting) << c.name;
    EXPECT_STREQ(r->reason, "GIF image data too short for the frame size") << c.name;
    EXPECT_FALSE(r->bitmap.HasStorage()) << c.name;
  }
  EXPECT_LT(PeakRssBytes() - before, int64_t{64} << 20) << "the frames were allocated after all";
  // A frame the two bytes can justify is decoded: they hold four indices of the nine.
  auto small = ReadGifBytes(Bomb(3, 3, 75000));
  EXPECT_TRUE(small->aborting);
  EXPECT_STREQ(small->reason, "GIF image data ends before the frame is complete");
  EXPECT_TRUE(small->bitmap.HasStorage());
}

TEST(GifHostile, TheImageLimitRefusesAFrameBeforeAnythingIsAllocated) {
  // A real 1500 x 1000 frame, justified by its data, under and over the limit.
  const std::vector<uint8_t> flat(1500u * 1000u, 1);
  TGifBuilder b;
  b.Header("GIF89a", 1500, 1000, 0x80).Table({kBlack, CreateRGB(9, 8, 7)});
  b.Descriptor(0, 0, 1500, 1000, 0).Pixels(1500, 1000, 1, flat).Trailer();
  {
    TLimitGuard limit(1 << 20);
    auto r = ReadGifBytes(b.bytes);
    EXPECT_TRUE(r->aborting);
    EXPECT_STREQ(r->reason, "image larger than the memory limit (IEMaxImageBytes)");
    EXPECT_FALSE(r->bitmap.HasStorage());
  }
  TLimitGuard limit(8 << 20);
  auto r = ReadGifBytes(b.bytes);
  ASSERT_FALSE(r->aborting) << r->reason;
  EXPECT_EQ(r->Pixel(1499, 999), CreateRGB(9, 8, 7));
}

TEST(GifHostile, DataThatEndsEarlyKeepsTheRowsItReachedAndFails) {
  const int w = 40, h = 30;
  const auto table = PatternTable(16, 3);
  const auto idx = PatternIndices(w, h, 16, 5);
  for (const bool interlaced : {false, true}) {
    TGifBuilder head;
    head.Header("GIF89a", w, h, 0x83).Table(table).Control(0x01, 0, 15).Descriptor(0, 0, w, h, interlaced ? 0x40 : 0);
    const TBytes data = TGifBuilder().Pixels(w, h, 4, idx, interlaced).bytes;
    // Cut inside the second sub-block: the file simply ends, or the sub-blocks end early
    // with a terminator and a trailer.
    const TBytes cut = data.substr(0, 1 + 256 + 40);
    const TBytes cases[] = {head.bytes + cut, head.bytes + cut.substr(0, 1 + 256) + TBytes(1, '\0') + ";"};
    for (const TBytes& file : cases) {
      const std::string what = std::string(interlaced ? "interlaced" : "progressive") + ", " +
                               std::to_string(file.size()) + " bytes";
      auto r = ReadGifBytes(file);
      EXPECT_TRUE(r->aborting) << what;
      EXPECT_STREQ(r->reason, "GIF image data ends before the frame is complete") << what;
      ASSERT_TRUE(r->bitmap.HasStorage()) << what;
      ASSERT_EQ(r->bitmap.Width(), w);
      // The first stored row decoded whole (display row 0 in both orders); the last one
      // was never reached and stays as allocated unless the rows came interlaced.
      for (int x = 0; x < w; ++x) ASSERT_EQ(r->Pixel(x, 0), table[idx[x]]) << what << " x " << x;
      if (!interlaced) {
        for (int x = 0; x < w; ++x) ASSERT_EQ(r->Pixel(x, h - 1), kBlack) << what << " x " << x;
      }
      ASSERT_NE(r->alpha.Mask(), nullptr);
      EXPECT_EQ(r->Alpha(0, 0), idx[0] == 15 ? 0 : 255);
    }
  }
}

TEST(GifHostile, CodeSizesAboveEightDecodeAsOtherReadersDo) {
  // Invalid, but written by some encoders and decoded by Pillow: literals keep their low
  // 8 bits, so the highest literal is 255.
  for (const int cs : {9, 10, 11}) {
    auto r = ReadGifBytes(WideCodeSizeGif(cs));
    ASSERT_FALSE(r->aborting) << cs << ": " << r->reason;
    const int expected[] = {3, 5, 3, 5, 255};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(r->Pixel(x, 0), CreateRGB(expected[x], expected[x], expected[x])) << cs;
  }
  // 12 bits leave no room for codes one bit wider: nothing decodes, and that is a failure.
  auto r = ReadGifBytes(WideCodeSizeGif(12));
  EXPECT_TRUE(r->aborting);
  EXPECT_STREQ(r->reason, "GIF image data ends before the frame is complete");
}

}  // namespace
