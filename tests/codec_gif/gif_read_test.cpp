// Reading GIF files built block by block: frames, extensions, tables, transparency, and the
// ways a file can be wrong.
#include <gtest/gtest.h>

#include "codecs/gif/gif_codec.h"
#include "image/ie_mask.h"
#include "platform/stream.h"
#include "platform/system_info.h"
#include "tests/codec_gif/gif_test_util.h"

namespace {

const TIERGB kBlack = CreateRGB(0, 0, 0), kWhite = CreateRGB(255, 255, 255);

// Counts frames from a view over the bytes, so the file is never copied into a stream.
int CountBytes(const TBytes& file) {
  TMemoryViewStream s(file.data(), file.size());
  return CountGIFFrames(s);
}

// Three frames: the first with the global table and no extension, the second with a local
// 8-entry table, delay 7 and transparent index 5, the third interlaced with delay 9.
struct TThreeFrames {
  // The tables and indices stay as members, so the tests compare against exactly what was written.
  std::vector<TIERGB> global = PatternTable(4, 1), local = PatternTable(8, 2);
  std::vector<uint8_t> f0 = PatternIndices(6, 5, 4, 1), f1 = PatternIndices(9, 4, 8, 2), f2 = PatternIndices(4, 11, 4, 3);
  TBytes file;
  TThreeFrames() {
    TGifBuilder b;
    // Flags 0x91 give a global table of 4 entries, background index 3 and aspect byte 49.
    b.Header("GIF89a", 20, 20, 0x91, 3, 49).Table(global);
    b.Descriptor(0, 0, 6, 5, 0).Pixels(6, 5, 2, f0);
    // Control flags 0x09 set the transparency bit; the comment comes between the frames, and the
    // tests expect it in every frame's parameters.
    b.Control(0x09, 7, 5).Comment({"abc", "de"});
    // Flags 0x82 give this frame a local table of 2^(2+1) = 8 entries, so its indices need 3-bit
    // codes.
    b.Descriptor(2, 3, 9, 4, 0x82).Table(local).Pixels(9, 4, 3, f1);
    // Flag 0x40 marks the third frame as interlaced; its control block has no transparency bit, so
    // index 1 stays opaque.
    b.Control(0x04, 9, 1).Descriptor(1, 1, 4, 11, 0x40).Pixels(4, 11, 2, f2, true).Trailer();
    file = b.bytes;
  }
};

// Asserts the frame's size, then every pixel against its table entry, row-major.
void ExpectPixels(TGifResult& r, const std::vector<uint8_t>& indices, const std::vector<TIERGB>& table, int w, int h) {
  ASSERT_TRUE(r.bitmap.HasStorage());
  ASSERT_EQ(r.bitmap.Width(), w);
  ASSERT_EQ(r.bitmap.Height(), h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(r.Pixel(x, y), table[indices[static_cast<size_t>(y) * w + x]]) << x << "," << y;
}

TEST(GifRead, Gif87aWithoutExtensionsHasNoTransparency) {
  const auto table = PatternTable(4, 5);
  const auto idx = PatternIndices(5, 4, 4, 9);
  TGifBuilder b;
  b.Header("GIF87a", 5, 4, 0x81, 2).Table(table).Descriptor(0, 0, 5, 4, 0).Pixels(5, 4, 2, idx).Trailer();
  auto r = ReadGifBytes(b.bytes);
  ASSERT_FALSE(r->aborting) << r->reason;
  EXPECT_EQ(r->params.GifVersion, "GIF87a");
  EXPECT_FALSE(r->params.GifTransparent);
  EXPECT_EQ(r->params.GifDelay, 0);
  EXPECT_EQ(r->params.GifBackground, table[2]);
  // A 4-entry table gives 2 bits per sample, and the background colour is read through index 2.
  EXPECT_EQ(r->params.BitsPerSample, 2);
  EXPECT_EQ(r->params.SamplesPerPixel, 1);
  EXPECT_EQ(r->params.ColorMapCount, 4);
  EXPECT_EQ(r->params.DpiX, DefaultDpiX);
  EXPECT_EQ(r->params.GifImageCount, 1);
  EXPECT_EQ(r->count, 1);
  EXPECT_EQ(r->bitmap.PixelFormat(), ibf24RGB);
  ExpectPixels(*r, idx, table, 5, 4);
  EXPECT_EQ(r->alpha.Mask(), nullptr);  // an opaque frame costs no alpha plane
  // The progress callback must see exactly these four steps.
  EXPECT_EQ(r->progress, (std::vector<int>{0, 30, 70, 100}));
}

TEST(GifRead, EachFrameTakesOnlyItsOwnControlExtension) {
  TThreeFrames f;
  struct Case {
    int index, left, top, delay;
    bool transparent, interlaced;
    int bits;
  };
  // Fields are the index, left, top, delay, the transparent and interlaced flags, and the bits per
  // sample expected for each frame.
  const Case cases[] = {{0, 0, 0, 0, false, false, 2}, {1, 2, 3, 7, true, false, 3}, {2, 1, 1, 9, false, true, 2}};
  for (const Case& c : cases) {
    TReadOptions o;
    o.index = c.index;
    auto r = ReadGifBytes(f.file, o);
    ASSERT_FALSE(r->aborting) << r->reason;
    EXPECT_EQ(r->count, 3);
    EXPECT_EQ(r->params.GifLeft, c.left);
    EXPECT_EQ(r->params.GifTop, c.top);
    EXPECT_EQ(r->params.GifDelay, c.delay) << "frame " << c.index;
    EXPECT_EQ(r->params.GifTransparent, c.transparent) << "frame " << c.index;
    EXPECT_EQ(r->params.GifInterlaced, c.interlaced);
    EXPECT_EQ(r->params.BitsPerSample, c.bits);
    EXPECT_EQ(r->params.GifScreenWidth, 20);
    EXPECT_EQ(r->params.GifAspectRatio, 49);
    // Comments are collected wherever they stand.
    EXPECT_EQ(r->params.GifComments, (std::vector<std::string>{"abc", "de"}));
    switch (c.index) {
      case 0: ExpectPixels(*r, f.f0, f.global, 6, 5); break;
      case 1: ExpectPixels(*r, f.f1, f.local, 9, 4); break;
      default: ExpectPixels(*r, f.f2, f.global, 4, 11); break;
    }
  }
}

TEST(GifRead, TransparentIndexClearsTheMask) {
  TThreeFrames f;
  TReadOptions o;
  o.index = 1;
  auto r = ReadGifBytes(f.file, o);
  ASSERT_FALSE(r->aborting);
  EXPECT_EQ(r->params.GifTransparentColor, f.local[5]);
  ASSERT_NE(r->alpha.Mask(), nullptr);
  // Transparency yields an 8-bit mask, 0 where the index is 5 and 255 elsewhere.
  EXPECT_EQ(r->alpha.Mask()->BitCount(), 8);
  int cleared = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 9; ++x) {
      const bool isClear = f.f1[static_cast<size_t>(y) * 9 + x] == 5;
      EXPECT_EQ(r->Alpha(x, y), isClear ? 0 : 255);
      cleared += isClear;
    }
  EXPECT_GT(cleared, 0);
  EXPECT_FALSE(r->alpha.Mask()->AllMaximum());
  // With noAlpha the same frame comes back with no mask at all.
  o.noAlpha = true;
  EXPECT_EQ(ReadGifBytes(f.file, o)->alpha.Mask(), nullptr);
}

TEST(GifRead, IndexBeyondTheLastFrameDecodesNothingAndFails) {
  TThreeFrames f;
  // -1 counts as out of range just like 3 and 40, in both full and parameters-only reads, and the
  // image count is still reported.
  for (const int index : {3, 40, -1}) {
    for (const bool paramsOnly : {false, true}) {
      TReadOptions o;
      o.index = index;
      o.paramsOnly = paramsOnly;
      auto r = ReadGifBytes(f.file, o);
      EXPECT_TRUE(r->aborting) << index;
      EXPECT_STREQ(r->reason, "GIF image index outside the images of the file") << index;
      EXPECT_EQ(r->params.GifImageCount, 3);
      EXPECT_FALSE(r->bitmap.HasStorage());
    }
  }
  EXPECT_EQ(CountBytes(f.file), 3);
}

TEST(GifRead, BlackThenWhiteGivesOneBit) {
  const auto idx = PatternIndices(13, 3, 2, 4);
  struct Case {
    std::vector<TIERGB> table;
    TIEBitmapFormat format;
  };
  // Only a table of exactly black then white gives a 1-bit bitmap; swapped, or white off by one,
  // gives 24-bit RGB.
  const Case cases[] = {{{kBlack, kWhite}, ibf1Bit}, {{kWhite, kBlack}, ibf24RGB}, {{kBlack, CreateRGB(255, 255, 254)}, ibf24RGB}};
  for (const Case& c : cases) {
    TGifBuilder b;
    b.Header("GIF89a", 13, 3, 0x80).Table(c.table).Descriptor(0, 0, 13, 3, 0).Pixels(13, 3, 1, idx).Trailer();
    auto r = ReadGifBytes(b.bytes);
    ASSERT_FALSE(r->aborting);
    EXPECT_EQ(r->bitmap.PixelFormat(), c.format);
    EXPECT_EQ(r->params.BitsPerSample, 1);
    ExpectPixels(*r, idx, c.table, 13, 3);
    if (c.format == ibf1Bit) {
      // 13 pixels fill byte 0 and the top five bits of byte 1, and the mask 0x07 covers the three
      // padding bits.
      EXPECT_EQ(r->bitmap.ScanLine(0)[1] & 0x07, 0) << "bits beyond the width are 0";
    }
  }
}

TEST(GifRead, CommentSubBlocksBecomeLines) {
  TGifBuilder b;
  b.Header("GIF89a", 1, 1, 0x80).Table({kBlack, kWhite}).Comment({"abc", "de"});
  // One sub-block of three bytes, x, zero, y: the line ends at the zero, so only "x" is kept.
  b.Raw(TBytes("\x21\xFE\x03x\0y\x00", 7)).Descriptor(0, 0, 1, 1, 0).Pixels(1, 1, 1, {1}).Trailer();
  auto r = ReadGifBytes(b.bytes, {0, true});
  EXPECT_FALSE(r->aborting);
  EXPECT_EQ(r->params.GifComments, (std::vector<std::string>{"abc", "de", "x"}));
  EXPECT_EQ(r->params.Width, 1);
}

TEST(GifRead, EveryTruncationReadsUpToItsEnd) {
  TThreeFrames f;
  // A 13-byte header plus a 4-entry table of 3 bytes each.
  const size_t header = 13 + 12;
  for (size_t n = 0; n < f.file.size(); ++n) {
    const TBytes cut = f.file.substr(0, n);
    for (int index = 0; index < 3; ++index) {
      TReadOptions o;
      o.index = index;
      auto r = ReadGifBytes(cut, o);
      // Up to the header and table (and just after them) there is nothing to read.
      if (n <= header) {
        EXPECT_TRUE(r->aborting) << n;
        continue;
      }
      // On every prefix, the reader's frame count must match the separate counter's.
      EXPECT_EQ(r->count, CountBytes(cut)) << "cut at " << n;
      EXPECT_LE(r->count, 3);
      if (r->bitmap.HasStorage()) {
        EXPECT_EQ(r->params.Width, r->bitmap.Width());
      }
    }
  }
  // Cut in the middle of the last frame's data: its first rows are there, the rest are 0.
  const size_t lastData = f.file.size() - 1 - 1;  // before the terminator and the trailer
  TReadOptions o;
  o.index = 2;
  auto r = ReadGifBytes(f.file.substr(0, lastData), o);
  EXPECT_FALSE(r->aborting);
  EXPECT_EQ(r->count, 3);
  ASSERT_TRUE(r->bitmap.HasStorage());
  EXPECT_EQ(r->Pixel(0, 0), f.global[f.f2[0]]);
}

TEST(GifRead, MissingTablesShowIndicesAsGrey) {
  const auto idx = PatternIndices(7, 7, 4, 3);
  TGifBuilder b;
  // A frame larger than its logical screen is read at its own size.
  b.Header("GIF89a", 2, 2, 0x01).Descriptor(0, 0, 7, 7, 0).Pixels(7, 7, 2, idx).Trailer();
  auto r = ReadGifBytes(b.bytes);
  ASSERT_FALSE(r->aborting) << r->reason;
  EXPECT_EQ(r->params.BitsPerSample, 8);
  EXPECT_EQ(r->params.ColorMapCount, 256);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) {
      const uint8_t v = idx[static_cast<size_t>(y) * 7 + x];
      EXPECT_EQ(r->Pixel(x, y), CreateRGB(v, v, v));
    }
}

TEST(GifRead, IndicesBeyondTheTableAreBlack) {
  // A 2-entry table of red and green, but the data uses indices 0..3.
  const std::vector<TIERGB> table{CreateRGB(255, 0, 0), CreateRGB(0, 255, 0)};
  const std::vector<uint8_t> idx{0, 1, 2, 3};
  TGifBuilder b;
  // Transparent index 200 lies beyond the 2-entry table, so the transparent colour is black as
  // well.
  b.Header("GIF89a", 4, 1, 0x80).Table(table).Control(1, 0, 200).Descriptor(0, 0, 4, 1, 0).Pixels(4, 1, 2, idx).Trailer();
  auto r = ReadGifBytes(b.bytes);
  ASSERT_FALSE(r->aborting);
  EXPECT_EQ(r->Pixel(1, 0), table[1]);
  EXPECT_EQ(r->Pixel(2, 0), kBlack);
  EXPECT_EQ(r->Pixel(3, 0), kBlack);
  EXPECT_EQ(r->params.GifTransparentColor, kBlack);
}

TEST(GifRead, BadFilesSetTheAbortFlag) {
  // The raw tail in the cases below is code size 2, one sub-block of two bytes, a terminator and
  // the trailer.
  const TBytes frame = TGifBuilder().Descriptor(0, 0, 2, 2, 0).Pixels(2, 2, 2, {0, 1, 2, 3}).bytes;
  const TBytes head = TGifBuilder().Header("GIF89a", 2, 2, 0x81).Table(PatternTable(4, 0)).bytes;
  struct Case {
    const char* name;
    TBytes file;
    bool paramsOnly;
    const char* reason;
  };
  // The cases are a wrong signature, a cut inside the 13-byte header, a cut inside the 12-byte
  // table, a frame over the memory limit, a frame within the limit but not fillable by two bytes,
  // and zero width.
  const Case cases[] = {
      {"not a GIF", "GIT89a" + head.substr(6) + frame, false, "not a GIF file"},
      {"shorter than the header", head.substr(0, 10), true, "not a GIF file"},
      {"nothing after the table", head, true, "nothing after the GIF header"},
      {"table cut short", head.substr(0, 20), true, "GIF colour table cut short"},
      {"huge frame", head + TGifBuilder().Descriptor(0, 0, 65535, 65535, 0).bytes + "\x02\x02\x44\x01\x00;", false,
       "image larger than the memory limit (IEMaxImageBytes)"},
      {"frame the data cannot fill", head + TGifBuilder().Descriptor(0, 0, 4000, 4000, 0).bytes + "\x02\x02\x44\x01\x00;",
       false, "GIF image data too short for the frame size"},
      {"zero-sized frame", head + TGifBuilder().Descriptor(0, 0, 0, 5, 0).bytes + "\x02\x02\x44\x01\x00;", false,
       "image size out of range"},
  };
  for (const Case& c : cases) {
    TReadOptions o;
    o.paramsOnly = c.paramsOnly;
    auto r = ReadGifBytes(c.file, o);
    EXPECT_TRUE(r->aborting) << c.name;
    EXPECT_STREQ(r->reason, c.reason) << c.name;
    EXPECT_FALSE(r->bitmap.HasStorage()) << c.name;
  }
}

TEST(GifRead, WithoutADecoderOnlyParametersCanBeRead) {
  TThreeFrames f;
  {
    TLzwSlotsGuard guard;
    DefaultGifLzwDecompress = nullptr;
    TReadOptions o;
    // Without a coder a full read aborts, but parameters-only still reports frame 1: width 9,
    // delay 7 and 8 colours.
    o.withCoder = false;
    auto r = ReadGifBytes(f.file, o);
    EXPECT_TRUE(r->aborting);
    EXPECT_FALSE(r->bitmap.HasStorage());
    o.paramsOnly = true;
    o.index = 1;
    r = ReadGifBytes(f.file, o);
    EXPECT_FALSE(r->aborting);
    EXPECT_EQ(r->params.Width, 9);
    EXPECT_EQ(r->params.GifDelay, 7);
    EXPECT_EQ(r->params.ColorMapCount, 8);
    EXPECT_EQ(r->count, 3);
  }
}

TEST(GifRead, ADecoderThatConsumesNothingFails) {
  TThreeFrames f;
  TIEBitmap bitmap;
  TIOParamsVals params(nullptr);
  // The decoder reports 0 bytes consumed, and the read must abort with no storage rather than
  // retry.
  params.GifLzwDecompress = [](TStream&, int, int, uint8_t*, bool) -> int64_t { return 0; };
  bool aborting = false;
  TProgressRec progress;
  progress.Aborting = &aborting;
  int count = 0;
  TMemoryViewStream s(f.file.data(), f.file.size());
  ReadGIF(s, bitmap, count, true, nullptr, false, progress, params);
  EXPECT_TRUE(aborting);
  EXPECT_FALSE(bitmap.HasStorage());
}

TEST(GifRead, CountingStopsAtTheTrailerOrTheEnd) {
  TThreeFrames f;
  // Bytes after the trailer are ignored even when they start like an image descriptor.
  EXPECT_EQ(CountBytes(f.file + "\x2C garbage after the trailer"), 3);
  EXPECT_EQ(CountBytes("GIT89a" + f.file.substr(6)), 0);
  // Cut inside the second frame's data: that frame counts.
  const size_t secondData = f.file.find(TBytes("\x2C\x02\x00\x03\x00", 5)) + 10 + 24 + 3;
  EXPECT_EQ(CountBytes(f.file.substr(0, secondData)), 2);
  // An unopenable path counts as 0 frames.
  EXPECT_EQ(CountGIFFrames(std::string("/nonexistent/file.gif")), 0);
}

}  // namespace
