/*
 * Tests for TByteReader, TByteWriter and the size-check helpers over memory streams: both byte
 * orders, the stream position left behind, sticky failure with zero fill, window-bounded seeks and
 * skips, large reads, short writes, and overflow-checked size arithmetic.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "codecs/common/byte_reader.h"
#include "codecs/common/size_check.h"
#include "platform/stream.h"

namespace {
TMemoryStream Bytes(std::vector<uint8_t> v) {
  TMemoryStream ms;
  ms.WriteBuffer(v.data(), static_cast<int64_t>(v.size()));
  // Rewound so each reader starts at the first byte.
  ms.SetPosition(0);
  return ms;
}
}  // namespace

TEST(ByteReader, ReadsInBothByteOrdersAndLeavesTheStreamAfterTheLastByte) {
  TMemoryStream ms = Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  {
    TByteReader r(ms);
    EXPECT_EQ(r.U8(), 1);
    EXPECT_EQ(r.U16LE(), 0x0302);
    EXPECT_EQ(r.U16BE(), 0x0405);
    EXPECT_EQ(r.U32LE(), 0x09080706u);
    // 11 bytes minus the 9 read leave 2.
    EXPECT_EQ(r.Remaining(), 2);
    EXPECT_TRUE(r.Ok());
  }
  // Once the reader is gone the stream sits after the consumed bytes, not after any read-ahead.
  EXPECT_EQ(ms.Position(), 9);
}

TEST(ByteReader, ShortReadsAreStickyAndZeroFilled) {
  TMemoryStream ms = Bytes({0xAA, 0xBB, 0xCC});
  TByteReader r(ms);
  uint8_t out[5] = {9, 9, 9, 9, 9};
  // Three bytes exist; the two missing ones come back as zero.
  EXPECT_FALSE(r.Read(out, 5));
  EXPECT_EQ(out[2], 0xCC);
  EXPECT_EQ(out[3], 0);
  EXPECT_FALSE(r.Ok());
  EXPECT_NE(r.Failure(), nullptr);
  EXPECT_EQ(r.U32BE(), 0u);  // once failed, always failed
}

TEST(ByteReader, WindowBoundsSeeksAndSkips) {
  TMemoryStream ms = Bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  ms.SetPosition(2);
  // The window starts at the stream's current position 2 and spans 4 bytes; SeekTo takes absolute
  // positions.
  TByteReader r(ms, 4);  // bytes 2..5
  EXPECT_EQ(r.End(), 6);
  EXPECT_TRUE(r.SeekTo(5));
  EXPECT_EQ(r.U8(), 5);
  EXPECT_EQ(r.U8(), 0);  // beyond the window
  EXPECT_FALSE(r.Ok());
  TByteReader r2(ms, 4);
  EXPECT_FALSE(r2.SeekTo(1));  // before the start
  TByteReader r3(ms, 100);
  EXPECT_FALSE(r3.Skip(-1));
  ms.SetPosition(2);
  TByteReader r4(ms, -1);
  EXPECT_TRUE(r4.SeekTo(2));
  // From 2, skipping 9 would pass the end of the 10-byte stream.
  EXPECT_FALSE(r4.Skip(9));
}

TEST(ByteReader, LargeReadsBypassTheBufferExactly) {
  std::vector<uint8_t> v(300000);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 7);
  TMemoryStream ms = Bytes(v);
  TByteReader r(ms);
  EXPECT_EQ(r.U8(), 0);
  std::vector<uint8_t> out(200000);
  ASSERT_TRUE(r.Read(out.data(), out.size()));
  // One byte was read first, so the block starts at v[1].
  EXPECT_EQ(out[0], v[1]);
  EXPECT_EQ(out[199999], v[200000]);
  EXPECT_EQ(r.U8(), v[200001]);
}

TEST(ByteWriter, ShortStreamsFailTheWriter) {
  class Tiny : public TMemoryStream {
   public:
    // Accepts at most three bytes per call.
    int64_t Write(const void* b, int64_t n) override { return TMemoryStream::Write(b, std::min<int64_t>(n, 3)); }
  } tiny;
  TByteWriter w(tiny);
  w.U32LE(0x01020304);
  // The 4-byte value cannot all be written, so Flush reports failure.
  EXPECT_FALSE(w.Flush());
  TMemoryStream ms;
  TByteWriter ok(ms);
  ok.U16BE(0x0102);
  ok.U32LE(7);
  EXPECT_EQ(ok.Position(), 6);
  EXPECT_TRUE(ok.Flush());
  EXPECT_EQ(ms.Memory()[1], 2);
}

TEST(SizeCheck, OverflowAndJustification) {
  int64_t out = 0;
  // INT64_MAX / 2 times 3 overflows, and a negative factor is rejected.
  EXPECT_FALSE(CheckedMul(INT64_MAX / 2, 3, out));
  EXPECT_FALSE(CheckedMul(-1, 3, out));
  // 3 pixels at 24 bits is 9 bytes, padded to 12; 33 pixels at 1 bit is 5 bytes, padded to 8;
  // alignment 1 leaves 5.
  EXPECT_EQ(PaddedRowBytes(3, 24, 4), 12);
  EXPECT_EQ(PaddedRowBytes(33, 1, 4), 8);
  EXPECT_EQ(PaddedRowBytes(5, 8, 1), 5);
  EXPECT_EQ(PaddedRowBytes(INT64_MAX / 4, 24, 4), -1);
  EXPECT_TRUE(ImageSizeAllowed(4000, 3000));
  EXPECT_FALSE(ImageSizeAllowed(0, 10));
  EXPECT_FALSE(ImageSizeAllowed(INT_MAX, INT_MAX));
  EXPECT_TRUE(InputJustifies(100, 100, 1));
  EXPECT_FALSE(InputJustifies(99, 100, 1));
  // These cases pass when the first times the third reaches the second: 1 × 255 ≥ 255 but 99 × 1 <
  // 100.
  EXPECT_TRUE(InputJustifies(1, 255, 255));
}
