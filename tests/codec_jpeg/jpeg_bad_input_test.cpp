// Hostile input: empty, foreign, truncated, lying and damaged streams end with the aborting
// flag, keep what was decoded, and never crash or allocate what the file cannot justify.
#include <gtest/gtest.h>

#include <random>

#include "codecs/jpeg/jpeg_codec.h"
#include "platform/stream.h"
#include "tests/codec_jpeg/jpeg_test_util.h"

namespace {

// Tests only the first Width*3 bytes of the row, so it assumes a 24-bit bitmap. A row that was
// allocated but never written reads as all zero here, and the tests below use that to find rows
// the decoder did not reach.
bool RowIsZero(TIEBitmap& b, int y) {
  const uint8_t* p = b.ScanLine(y);
  return std::all_of(p, p + b.Width() * 3, [](uint8_t v) { return v == 0; });
}

// Counts the rows from the top that match byte for byte, stopping at the first row that differs.
// For example, a cut file that decoded 100 rows correctly gives 100. The result is at most a's
// height, and b must be at least as tall and as wide as a.
int LeadingEqualRows(TIEBitmap& a, TIEBitmap& b) {
  int rows = 0;
  std::vector<uint8_t> row(static_cast<size_t>(a.Width()) * 3);
  for (; rows < a.Height(); ++rows) {
    // The row of a is copied into a buffer before b.ScanLine is called, so the comparison does not
    // depend on a's pointer staying valid across the other bitmap's ScanLine call.
    std::copy_n(a.ScanLine(rows), row.size(), row.begin());
    if (!std::equal(row.begin(), row.end(), b.ScanLine(rows))) break;
  }
  return rows;
}

TEST(JpegBadInput, EmptyAndForeignStreamsAbortAndLeaveTheBitmap) {
  // There are six inputs: no bytes, a bare start of image, text, a PNG signature, start then end
  // of image, and a start of image followed by an APP0 that stops inside its own header.
  const std::string cases[] = {std::string(), std::string("\xFF\xD8", 2), std::string(500, 'x'),
                               std::string("\x89PNG\r\n\x1a\n") + std::string(100, '\0'),
                               std::string("\xFF\xD8\xFF\xD9", 4), std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10)};
  for (const std::string& bytes : cases) {
    TJpegRun run;
    // The 2x2 bitmap and its marked byte of 9 show that a failed decode neither reallocates nor
    // clears what the caller passed in.
    run.bitmap.Allocate(2, 2, ibf24RGB);
    run.bitmap.ScanLine(0)[0] = 9;
    DecodeJpeg(bytes, run);
    // The input size is streamed into the failure message so it names which case failed.
    EXPECT_TRUE(run.aborting) << bytes.size();
    EXPECT_NE(run.progress.Reason, nullptr);
    ASSERT_EQ(run.bitmap.Width(), 2);
    EXPECT_EQ(run.bitmap.ScanLine(0)[0], 9);
  }
}

TEST(JpegBadInput, TruncatedBaselineKeepsTheRowsDecodedSoFar) {
  // The image is 256 rows tall, so cutting the file at half its bytes lands inside the
  // entropy-coded data, well after the header.
  const std::string full = EncodePattern(64, 256, [](TIOParamsVals& p) { p.JpegQuality = 90; });
  TJpegRun whole;
  DecodeJpeg(full, whole);
  ASSERT_FALSE(whole.aborting);
  TJpegRun cut;
  DecodeJpeg(full.substr(0, full.size() / 2), cut);
  EXPECT_TRUE(cut.aborting);
  EXPECT_STREQ(cut.progress.Reason, "truncated JPEG data");
  // The bitmap keeps the full header height even though only part of the data arrived.
  ASSERT_EQ(cut.bitmap.Height(), 256);
  const int kept = LeadingEqualRows(cut.bitmap, whole.bitmap);
  // The bounds only say that a good share of the rows, but not all of them, match the complete
  // decode.
  EXPECT_GT(kept, 32);
  EXPECT_LT(kept, 256);
  EXPECT_TRUE(RowIsZero(cut.bitmap, 255));  // rows never decoded stay as allocated
}

TEST(JpegBadInput, MissingEndOfImageAloneIsNoFailure) {
  const std::string full = EncodePattern(40, 40);
  // The last two bytes must be the end-of-image marker, or the cut below would remove image data
  // instead of just that marker.
  ASSERT_EQ(full.substr(full.size() - 2), std::string("\xFF\xD9", 2));
  TJpegRun whole, run;
  DecodeJpeg(full, whole);
  DecodeJpeg(full.substr(0, full.size() - 2), run);
  EXPECT_FALSE(run.aborting);
  EXPECT_EQ(MaxDifference(run.bitmap, whole.bitmap), 0);
}

TEST(JpegBadInput, TruncatedProgressiveKeepsItsCoarseImage) {
  const std::string full = EncodePattern(128, 128, [](TIOParamsVals& p) { p.JpegProgressive = true; });
  TJpegRun whole;
  DecodeJpeg(full, whole);
  TJpegRun cut;
  // Two thirds of a progressive file still holds its early scans, which cover the whole frame at
  // low precision.
  DecodeJpeg(full.substr(0, full.size() * 2 / 3), cut);
  EXPECT_TRUE(cut.aborting);
  ASSERT_EQ(cut.bitmap.Height(), 128);
  // Unlike the baseline cut, even the last row holds pixels. The difference is capped at 64 rather
  // than 0 because later refinement scans are missing.
  EXPECT_FALSE(RowIsZero(cut.bitmap, 127));
  EXPECT_LE(MaxDifference(cut.bitmap, whole.bitmap), 64);
}

TEST(JpegBadInput, EveryCutPointEndsCleanly) {
  for (bool progressive : {false, true}) {
    const std::string full = EncodePattern(40, 24, [&](TIOParamsVals& p) { p.JpegProgressive = progressive; });
    // Every seventh cut length is tried, from zero up to just before the last two bytes. The
    // complete file is never fed.
    for (size_t n = 0; n + 2 < full.size(); n += 7) {
      TJpegRun run;
      DecodeJpeg(full.substr(0, n), run);
      // Cuts inside the header fail; cuts in the data may keep rows; none crashes.
      if (n < FindMarker(full, 0xDA)) {
        EXPECT_TRUE(run.aborting) << n;
      }
      if (!run.aborting) {
        EXPECT_EQ(run.bitmap.Height(), 24);
      }
    }
  }
}

TEST(JpegBadInput, LyingSizesAreRefusedOrStopWhereTheDataEnds) {
  const std::string small = EncodePattern(16, 16);
  // 0xC0 is the baseline start-of-frame marker. The height and width sit at offsets 5 to 8 from
  // it, big-endian, after the marker, the length and the precision byte.
  const size_t sof = FindMarker(small, 0xC0);
  ASSERT_NE(sof, std::string::npos);
  struct TCase {
    int w, h;
    bool refused;  // more than the file's bytes can justify: nothing is allocated
  };
  // 65500x65500 and 5000x5000 claim far more pixels than a 16x16 file's data can fill, so they
  // must be refused. 60000x2 and 64x640 are small enough to allocate, and they then run out of
  // data.
  for (const TCase c : {TCase{65500, 65500, true}, TCase{5000, 5000, true}, TCase{60000, 2, false}, TCase{64, 640, false}}) {
    std::string bytes = small;
    // Each 16-bit size is written high byte first. For example, 640 becomes bytes 0x02 and 0x80.
    bytes[sof + 5] = static_cast<char>(c.h >> 8);
    bytes[sof + 6] = static_cast<char>(c.h & 0xFF);
    bytes[sof + 7] = static_cast<char>(c.w >> 8);
    bytes[sof + 8] = static_cast<char>(c.w & 0xFF);
    TJpegRun run;
    run.bitmap.Allocate(1, 1, ibf24RGB);
    DecodeJpeg(bytes, run);
    EXPECT_TRUE(run.aborting) << c.w;
    // The lying width is still reported even when the decode is refused.
    EXPECT_EQ(run.params->JpegOriginalWidth, c.w);
    if (c.refused) {
      // The 1x1 bitmap is left as it was, which shows that nothing was allocated for the refused
      // size.
      EXPECT_EQ(run.bitmap.Width(), 1) << c.w;
    } else {
      // The data runs into the end of image long before the last row.
      ASSERT_EQ(run.bitmap.Height(), c.h);
      EXPECT_STREQ(run.progress.Reason, "truncated JPEG data");
      EXPECT_TRUE(RowIsZero(run.bitmap, c.h - 1));
    }
    // The header alone may still be read.
    TJpegRun header;
    // The third argument asks for parameters only, which succeeds because no pixel buffer is
    // needed.
    DecodeJpeg(bytes, header, true);
    EXPECT_FALSE(header.aborting);
    EXPECT_EQ(header.params->Width, c.w);
    EXPECT_EQ(header.params->Height, c.h);
  }
}

TEST(JpegBadInput, TheDensestEncoderOutputIsStillJustified) {
  TIEBitmap flat;
  flat.Allocate(2048, 1536, ibf24RGB);
  // A uniform grey frame is the most compressible input, which gives the highest ratio of pixels
  // to file bytes that a real encoder produces.
  for (int y = 0; y < flat.Height(); ++y) std::fill_n(flat.ScanLine(y), 2048 * 3, 128);
  for (TIEJpegColorSpace space : {ioJpegGrayScale, ioJpegYCbCr}) {
    const std::string bytes = EncodeJpeg(flat, [&](TIOParamsVals& p) {
      p.JpegColorSpace = space;
      p.JpegProgressive = true;
    });
    // The raw RGB size is 9,437,184 bytes, so a ratio above 400 means the file is under about 23.6
    // KB. The decoder's justification check must still accept that ratio.
    EXPECT_GT(2048 * 1536 * 3 / static_cast<int64_t>(bytes.size()), 400);
    TJpegRun run;
    DecodeJpeg(bytes, run);
    EXPECT_FALSE(run.aborting) << run.progress.Reason;
  }
}

TEST(JpegBadInput, ImageCapLimitsTheOutputAndTheDecodersOwnBuffers) {
  const std::string baseline = EncodePattern(512, 512);
  const std::string progressive = EncodePattern(512, 512, [](TIOParamsVals& p) { p.JpegProgressive = true; });
  auto eighth = [](TIOParamsVals& p) { p.JpegScale = ioJpegScaleEighth; };
  const uint64_t saved = IEMaxImageBytes();
  // The cap is 102,400 bytes. The full 512x512 RGB output needs 786,432 bytes, which is over the
  // cap, while the eighth-scale 64x64 output needs 12,288 bytes.
  SetIEMaxImageBytes(100 * 1024);
  TJpegRun full, small, coefficients;
  DecodeJpeg(baseline, full);
  DecodeJpeg(baseline, small, false, eighth);
  // A progressive file keeps all its coefficients (about 770 KB here) whatever the scale.
  DecodeJpeg(progressive, coefficients, false, eighth);
  // The cap is restored right after the capped decodes, so the unlimited run below and later tests
  // see the saved value.
  SetIEMaxImageBytes(saved);
  EXPECT_TRUE(full.aborting);
  // A width of 0 shows that the refusal comes before any bitmap is allocated.
  EXPECT_EQ(full.bitmap.Width(), 0);
  EXPECT_FALSE(small.aborting);
  EXPECT_EQ(small.bitmap.Width(), 64);
  // Scaling the output down does not help a progressive file, because its coefficient buffers for
  // the full image exceed the cap.
  EXPECT_TRUE(coefficients.aborting);
  EXPECT_EQ(coefficients.bitmap.Width(), 0);
  TJpegRun unlimited;
  DecodeJpeg(progressive, unlimited, false, eighth);
  EXPECT_FALSE(unlimited.aborting);
}

TEST(JpegBadInput, DamagedDataIsCountedAsWarningsOrAborts) {
  const std::string full = EncodePattern(96, 96, [](TIOParamsVals& p) { p.JpegQuality = 80; });
  const size_t sos = FindMarker(full, 0xDA);
  ASSERT_NE(sos, std::string::npos);
  // Garbage marker inside the entropy-coded data: libjpeg warns and goes on.
  std::string bytes = full;
  // FF D3 is the restart marker RST3. It is placed 200 bytes past the start-of-scan marker, inside
  // a 96x96 file's scan data, where no restart is expected.
  bytes[sos + 200] = '\xFF';
  bytes[sos + 201] = '\xD3';
  TJpegRun run;
  DecodeJpeg(bytes, run);
  EXPECT_GT(run.params->JpegWarningTotal, 0);
  EXPECT_NE(run.params->JpegWarningCode, 0);
  EXPECT_EQ(run.bitmap.Height(), 96);

  // The fixed seed makes the 300 damaged files the same on every run, so a failure can be
  // reproduced.
  std::mt19937 rng(7);
  for (int i = 0; i < 300; ++i) {
    std::string damaged = full;
    // Four random bytes are overwritten anywhere in the file, header included.
    for (int k = 0; k < 4; ++k) damaged[rng() % damaged.size()] = static_cast<char>(rng());
    TJpegRun r;
    DecodeJpeg(damaged, r);
    // Aborting is allowed here. A decode that reports success must at least have a bitmap of the
    // size it reports.
    if (!r.aborting) {
      EXPECT_EQ(r.bitmap.Width(), r.params->Width);
      EXPECT_EQ(r.bitmap.Height(), r.params->Height);
    }
  }
}

TEST(JpegBadInput, TooManyScansAreRefused) {
  const std::string full = EncodePattern(16, 16, [](TIOParamsVals& p) { p.JpegProgressive = true; });
  // The second scan with the Huffman table in front of it, repeated: each copy is a valid
  // (if redundant) scan, so only the count can make the decoder give up.
  const size_t first = FindMarker(full, 0xDA);
  const size_t second = FindMarker(full, 0xDA, first + 2);
  const size_t third = FindMarker(full, 0xDA, second + 2);
  // Finds the last Huffman table (0xC4) between the first and second scans, which is the table
  // belonging to the second scan.
  size_t table = first;
  for (size_t at = FindMarker(full, 0xC4, first); at < second; at = FindMarker(full, 0xC4, at + 2)) table = at;
  ASSERT_GT(table, first);
  ASSERT_NE(third, std::string::npos);
  // The first Huffman table after the second scan begins the third scan's group. The copied unit
  // stops at it, or at the third scan if that comes first.
  const size_t thirdTable = FindMarker(full, 0xC4, second);
  const std::string scan = full.substr(table, std::min(third, thirdTable) - table);
  for (int repeats : {400, 600}) {
    // The file up to the table keeps the frame header and the first scan. The repeats and an
    // end-of-image marker are appended after it.
    std::string bytes = full.substr(0, table);
    for (int i = 0; i < repeats; ++i) bytes += scan;
    bytes += std::string("\xFF\xD9", 2);
    TJpegRun run;
    DecodeJpeg(bytes, run);
    // With 400 copies the file must decode, and with 600 it must be refused, so the decoder's scan
    // limit lies between the two counts.
    EXPECT_EQ(run.aborting, repeats > 500) << repeats;
    EXPECT_GT(run.params->JpegWarningTotal, 0);  // the repeats are an inconsistent progression
  }
}

TEST(JpegBadInput, UserAbortStopsTheRows) {
  const std::string bytes = EncodePattern(32, 100);
  TJpegRun run;
  run.progress.fOnProgress = [&](void*, int per) {
    // Setting aborting from the progress callback is the user-abort path. With 100 rows, it fires
    // around row 30.
    if (per >= 30) run.aborting = true;
  };
  DecodeJpeg(bytes, run);
  EXPECT_TRUE(run.aborting);
  // Row 99 stays zero because the decoder stops soon after the flag is set, while row 10 was
  // decoded before the abort.
  EXPECT_TRUE(RowIsZero(run.bitmap, 99));
  EXPECT_FALSE(RowIsZero(run.bitmap, 10));
}

}  // namespace
