// The GIF LZW coders: round trips, hand-packed code streams, interlaced row order, bad data.
#include <gtest/gtest.h>

#include <vector>

#include "codecs/lzw/gif_lzw.h"
#include "codecs/lzw/gif_row_order.h"
#include "platform/stream.h"
#include "tests/codec_gif/gif_test_util.h"

namespace {

constexpr uint8_t kUntouched = 0xEE;

struct TDecoded {
  std::vector<uint8_t> indices;
  int64_t end = 0;  // stream position after the call
};

// Data and a marker byte that the decoder must not consume.
TBytes WithMarker(const TBytes& data) {
  TBytes input = data;
  input.push_back('\x3B');
  return input;
}

// Decodes image data followed by a marker byte that must not be consumed.
TDecoded Decode(const TBytes& data, int w, int h, bool interlaced = false) {
  const TBytes input = WithMarker(data);
  TMemoryViewStream s(input.data(), input.size());
  TDecoded d;
  d.indices.assign(static_cast<size_t>(w) * h, kUntouched);
  GifLzwDecompress(s, h, w, d.indices.data(), interlaced);
  d.end = s.Position();
  return d;
}

TBytes Encode(const std::vector<uint8_t>& indices, int w, int h, int bits, bool interlaced) {
  TMemoryStream ms;
  GifLzwCompress(ms, h, w, bits, indices.data(), interlaced);
  TBytes out(static_cast<size_t>(ms.Size()), '\0');
  ms.Seek(0, soBeginning);
  ms.Read(out.data(), ms.Size());
  return out;
}

TBytes Data(int codeSize, const TCodes& codes, size_t chunk = 255) {
  TBytes out(1, static_cast<char>(codeSize));
  out.append(SubBlocks(PackCodesLsb(codes), chunk));
  return out;
}

TEST(GifRowOrder, InterlacedPassesVisitEveryRowOnce) {
  struct Case {
    int height;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {1, {0}},
      {2, {0, 1}},
      {5, {0, 4, 2, 1, 3}},
      {10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}},
      {0, {}},
  };
  for (const Case& c : cases) {
    TGifRowOrder order(c.height, true);
    std::vector<int> got;
    for (int r = order.Next(); r >= 0; r = order.Next()) got.push_back(r);
    EXPECT_EQ(got, c.rows) << "height " << c.height;
  }
}

TEST(GifLzw, RoundTripsEveryCodeSizeAndShape) {
  struct Case {
    int w, h, bits;
    bool interlaced;
  };
  const Case cases[] = {{1, 1, 1, false},   {7, 3, 1, true},    {33, 17, 2, false}, {64, 64, 3, true},
                        {100, 9, 4, false}, {257, 31, 5, true}, {300, 200, 6, false}, {640, 480, 8, true},
                        {1000, 700, 8, false}};
  for (const Case& c : cases) {
    const auto indices = PatternIndices(c.w, c.h, 1 << c.bits, c.w + c.bits);
    const TBytes data = Encode(indices, c.w, c.h, c.bits, c.interlaced);
    EXPECT_EQ(static_cast<uint8_t>(data[0]), std::max(2, c.bits));
    const TDecoded d = Decode(data, c.w, c.h, c.interlaced);
    EXPECT_EQ(d.indices, indices) << c.w << "x" << c.h << " bits " << c.bits;
    EXPECT_EQ(d.end, static_cast<int64_t>(data.size())) << "stream left after the terminator";
  }
}

TEST(GifLzw, InterlacedDataIsStoredPassByPass) {
  // Row r holds the value r; the interlaced stream must hold rows 0, 8, 4, 2, 6, 1, ...
  const int w = 5, h = 10;
  std::vector<uint8_t> indices(w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) indices[y * w + x] = static_cast<uint8_t>(y);
  const TDecoded stored = Decode(Encode(indices, w, h, 4, true), w, h, false);
  const int order[] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
  for (int i = 0; i < h; ++i) EXPECT_EQ(stored.indices[i * w], order[i]) << "stored row " << i;
}

TEST(GifLzw, LongRunsFillTheTableAndClearIt) {
  // 4096 entries are reached many times over: the encoder must clear and the decoder follow.
  const int w = 4000, h = 60;
  std::vector<uint8_t> indices(static_cast<size_t>(w) * h);
  uint32_t s = 7;
  for (auto& v : indices) {
    s = s * 1664525u + 1013904223u;
    v = static_cast<uint8_t>(s >> 24);
  }
  EXPECT_EQ(Decode(Encode(indices, w, h, 8, false), w, h).indices, indices);
  std::vector<uint8_t> flat(static_cast<size_t>(w) * h, 3);
  EXPECT_EQ(Decode(Encode(flat, w, h, 2, false), w, h).indices, flat);
}

TEST(GifLzw, HandPackedStreamsDecodeAsTheFormatDefines) {
  // Code size 2: clear 4, end 5, first free 6, codes of 3 bits until entry 8 is reachable.
  struct Case {
    const char* name;
    TCodes codes;
    std::vector<uint8_t> expected;  // the first pixels; the rest stay untouched
  };
  const Case cases[] = {
      {"widening and a code defined by itself", {{4, 3}, {1, 3}, {1, 3}, {6, 3}, {8, 4}, {5, 4}}, {1, 1, 1, 1, 1, 1, 1}},
      {"clear in the middle", {{4, 3}, {2, 3}, {4, 3}, {3, 3}, {6, 3}, {5, 3}}, {2, 3, 3, 3}},
      {"a code past the table ends the frame", {{4, 3}, {1, 3}, {7, 3}, {1, 3}, {5, 3}}, {1}},
      {"a table code right after a clear ends the frame", {{4, 3}, {6, 3}, {5, 3}}, {}},
      // The padding bits of the last byte read as two more codes 0.
      {"no end code", {{4, 3}, {1, 3}, {2, 3}}, {1, 2, 0, 0}},
      {"no clear code first", {{3, 3}, {0, 3}, {6, 3}, {5, 3}}, {3, 0, 3, 0}},
  };
  for (const Case& c : cases) {
    const TBytes data = Data(2, c.codes);
    const TDecoded d = Decode(data, 4, 3);
    std::vector<uint8_t> expected = c.expected;
    expected.resize(12, kUntouched);
    EXPECT_EQ(d.indices, expected) << c.name;
    EXPECT_EQ(d.end, static_cast<int64_t>(data.size())) << c.name;
  }
}

TEST(GifLzw, CodesFollowTheWidthOfTheTableAtEightBits) {
  // 300 literals after a clear: entry 512 becomes reachable after the 255th code, so codes
  // from the 256th on have 10 bits (no early change in GIF).
  TCodes codes{{256, 9}};
  std::vector<uint8_t> expected;
  for (int i = 0; i < 300; ++i) {
    codes.push_back({i % 251, i < 255 ? 9 : 10});
    expected.push_back(static_cast<uint8_t>(i % 251));
  }
  codes.push_back({257, 10});
  EXPECT_EQ(Decode(Data(8, codes), 300, 1).indices, expected);
}

TEST(GifLzw, BadDataEndsSafelyAfterTheImageData) {
  const TBytes good = Data(2, {{4, 3}, {1, 3}, {2, 3}, {5, 3}});
  TBytes extra = good.substr(0, good.size() - 1);
  extra.append("\x02\x11\x22\x00", 4);
  struct Case {
    const char* name;
    TBytes input;
    int64_t end;
  };
  const Case cases[] = {
      {"code size 0 skips the sub-blocks", TBytes("\x00\x02\xAA\xBB\x00", 5), 5},
      {"code size 12 skips the sub-blocks", TBytes("\x0C\x01\xAA\x00", 4), 4},
      {"sub-block cut short", TBytes("\x02\x09\x8C", 3), 3},
      {"only the code size", TBytes("\x02", 1), 1},
      {"no terminator", good.substr(0, good.size() - 1), static_cast<int64_t>(good.size() - 1)},
      {"extra sub-blocks after the end code", extra,
       static_cast<int64_t>(good.size() + 3)},
  };
  for (const Case& c : cases) {
    // The marker byte is only appended for complete data; truncated inputs end at their end.
    TMemoryViewStream s(c.input.data(), c.input.size());
    std::vector<uint8_t> out(12, kUntouched);
    GifLzwDecompress(s, 3, 4, out.data(), false);
    EXPECT_EQ(s.Position(), c.end) << c.name;
  }
  // Nothing to fill: the data is still skipped.
  TMemoryViewStream s(good.data(), good.size());
  GifLzwDecompress(s, 0, 0, nullptr, false);
  EXPECT_EQ(s.Position(), static_cast<int64_t>(good.size()));
}

TEST(GifLzw, ExcessCodesNeverWritePastTheFrame) {
  // A stream for 100 pixels decoded into a 3x3 frame: nine pixels, nothing else touched.
  std::vector<uint8_t> many(100, 1);
  const TBytes data = Encode(many, 10, 10, 2, false);
  std::vector<uint8_t> buffer(9 + 16, kUntouched);
  const TBytes input = WithMarker(data);
  TMemoryViewStream s(input.data(), input.size());
  GifLzwDecompress(s, 3, 3, buffer.data(), false);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(buffer[i], 1);
  for (size_t i = 9; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], kUntouched);
  EXPECT_EQ(s.Position(), static_cast<int64_t>(data.size()));
}

TEST(GifLzw, IndicesBeyondTheCodeSizeAreMasked) {
  const std::vector<uint8_t> indices{0, 1, 2, 3, 4, 5, 6, 7};
  const TDecoded d = Decode(Encode(indices, 8, 1, 2, false), 8, 1);
  EXPECT_EQ(d.indices, (std::vector<uint8_t>{0, 1, 2, 3, 0, 1, 2, 3}));
}

}  // namespace
