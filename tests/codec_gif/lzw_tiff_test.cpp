// The TIFF LZW coders: row-by-row round trips, hand-packed code streams (early change, the old
// least-significant-first variant), bad data, and strips exchanged with libtiff's tiffcp.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "codecs/lzw/tiff_lzw.h"
#include "platform/stream.h"
#include "tests/codec_gif/gif_test_util.h"
#include "tests/common/test_util.h"

namespace {

using TRows = std::vector<std::vector<uint8_t>>;

// Rows go through separate calls that share one state, so codes continue across rows. The call
// with null and 0 flushes the stream.
TBytes EncodeRows(const TRows& rows) {
  TMemoryStream ms;
  void* state = nullptr;
  for (const auto& r : rows) TiffLzwCompress(r.data(), static_cast<int>(r.size()), ms, &state);
  TiffLzwCompress(nullptr, 0, ms, &state);
  EXPECT_EQ(state, nullptr) << "the closing call releases the state";
  TBytes out(static_cast<size_t>(ms.Size()), '\0');
  ms.Seek(0, soBeginning);
  ms.Read(out.data(), ms.Size());
  return out;
}

// Decodes rows of rowBytes until one fails; answers the rows decoded.
TRows DecodeRows(const TBytes& strip, int rowBytes, int maxRows) {
  // Each call is given the whole strip while the position is kept in state, and each returned row
  // is copied before the next call. Stopping at the first null lets a test ask for more rows than
  // the strip holds.
  TRows rows;
  void* state = nullptr;
  const auto* in = reinterpret_cast<const uint8_t*>(strip.data());
  for (int i = 0; i < maxRows; ++i) {
    const uint8_t* row = TiffLzwDecompress(in, static_cast<int64_t>(strip.size()), rowBytes, &state);
    if (row == nullptr) break;
    rows.emplace_back(row, row + rowBytes);
  }
  // The closing call with nulls must answer null and free the state.
  EXPECT_EQ(TiffLzwDecompress(nullptr, 0, 0, &state), nullptr);
  EXPECT_EQ(state, nullptr);
  return rows;
}

// Gives the same rows for the same seed. A byte is random when (s >> 16) % 7 is 0; otherwise it
// follows runs of five equal values, shifted by the row, which repeat and so feed the string
// table.
TRows PatternRows(int rowBytes, int count, int seed) {
  TRows rows(static_cast<size_t>(count));
  uint32_t s = static_cast<uint32_t>(seed);
  for (int y = 0; y < count; ++y)
    for (int x = 0; x < rowBytes; ++x) {
      s = s * 1103515245u + 12345u;
      rows[y].push_back(static_cast<uint8_t>((s >> 16) % 7 == 0 ? s >> 8 : (x / 5 + y) & 0x3F));
    }
  return rows;
}

TEST(TiffLzw, RowsRoundTrip) {
  struct Case {
    int rowBytes, rows;
  };
  for (const Case c : {Case{1, 1}, Case{7, 13}, Case{100, 50}, Case{3000, 40}, Case{20000, 8}}) {
    const TRows rows = PatternRows(c.rowBytes, c.rows, c.rowBytes);
    // maxRows is one more than the rows written, so any extra row decoded past the data would show
    // up as a mismatch.
    EXPECT_EQ(DecodeRows(EncodeRows(rows), c.rowBytes, c.rows + 1), rows) << c.rowBytes << " x " << c.rows;
  }
  // Random bytes: the table fills and is cleared many times.
  TRows noise(30, std::vector<uint8_t>(5000));
  uint32_t s = 1;
  for (auto& r : noise)
    for (auto& v : r) v = static_cast<uint8_t>((s = s * 1664525u + 1013904223u) >> 24);
  EXPECT_EQ(DecodeRows(EncodeRows(noise), 5000, 31), noise);
}

TEST(TiffLzw, StreamStartsWithAClearCodeMostSignificantBitFirst) {
  const TBytes s = EncodeRows({{65}});
  // 256 (clear), 65, 257 (end) in 9 bits each: 1000 0000 0|001 0000 01|10 0000 001
  EXPECT_EQ(s, PackCodesMsb({{256, 9}, {65, 9}, {257, 9}}));
}

TEST(TiffLzw, HandPackedStreamsDecodeAsTheFormatDefines) {
  struct Case {
    const char* name;
    TBytes strip;
    int rowBytes;
    TRows rows;
  };
  TCodes early{{256, 9}};
  TCodes late{{256, 9}};
  std::vector<uint8_t> literals;
  for (int i = 0; i < 300; ++i) {
    // New style widens after the 254th code, the old style after the 255th.
    early.push_back({i % 256, i < 254 ? 9 : 10});
    late.push_back({i % 256, i < 255 ? 9 : 10});
    literals.push_back(static_cast<uint8_t>(i % 256));
  }
  early.push_back({257, 10});
  late.push_back({257, 10});
  const Case cases[] = {
      {"string across rows", PackCodesMsb({{256, 9}, {65, 9}, {66, 9}, {258, 9}, {258, 9}, {257, 9}}), 3,
       {{65, 66, 65}, {66, 65, 66}}},
      {"code defined by itself", PackCodesMsb({{256, 9}, {7, 9}, {258, 9}, {257, 9}}), 3, {{7, 7, 7}}},
      {"early change", PackCodesMsb(early), 300, {literals}},
      {"old style, least significant bit first", PackCodesLsb(late), 300, {literals}},
      {"no end code", PackCodesMsb({{256, 9}, {1, 9}, {2, 9}}), 2, {{1, 2}}},
      {"invalid code", PackCodesMsb({{256, 9}, {1, 9}, {300, 9}, {2, 9}, {257, 9}}), 1, {{1}}},
      {"empty strip", TBytes(), 1, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeRows(c.strip, c.rowBytes, 10), c.rows) << c.name;
  // The same code streams with the other packing fail or differ.
  EXPECT_NE(DecodeRows(PackCodesMsb(late), 300, 10), TRows{literals});
}

TEST(TiffLzw, BadCallsAnswerNothing) {
  void* state = nullptr;
  const uint8_t data[2] = {0x80, 0x00};
  // Zero row bytes, null data with a length, and a null state pointer each answer null.
  EXPECT_EQ(TiffLzwDecompress(data, 2, 0, &state), nullptr);
  EXPECT_EQ(TiffLzwDecompress(nullptr, 5, 4, &state), nullptr);
  EXPECT_EQ(TiffLzwDecompress(data, 2, 4, nullptr), nullptr);
  EXPECT_EQ(TiffLzwDecompress(nullptr, 0, 0, &state), nullptr);
  EXPECT_EQ(state, nullptr);
  TMemoryStream ms;
  TiffLzwCompress(nullptr, 0, ms, &state);  // closing without rows writes nothing
  EXPECT_EQ(ms.Size(), 0);
}

// A one-strip little-endian 8-bit grey TIFF, and the strip of such a file.
TBytes MakeTiff(int w, int h, int compression, const TBytes& strip) {
  TBytes t("II*\0\x08\0\0\0", 8);
  auto put16 = [&](int v) { t += static_cast<char>(v & 0xFF), t += static_cast<char>(v >> 8 & 0xFF); };
  auto put32 = [&](uint32_t v) { put16(static_cast<int>(v & 0xFFFF)), put16(static_cast<int>(v >> 16)); };
  const int entries = 9;
  const uint32_t dataAt = 8 + 2 + entries * 12 + 4;
  put16(entries);
  // The tags are width, length, 8 bits per sample, compression, photometric 1, strip offset, one
  // sample per pixel, h rows per strip and strip byte count. Because put32 writes little-endian,
  // SHORT values sit in the first two bytes of the value field.
  const uint32_t tags[entries][3] = {{256, 4, static_cast<uint32_t>(w)}, {257, 4, static_cast<uint32_t>(h)}, {258, 3, 8},
                                     {259, 3, static_cast<uint32_t>(compression)}, {262, 3, 1}, {273, 4, dataAt},
                                     {277, 3, 1}, {278, 4, static_cast<uint32_t>(h)}, {279, 4, static_cast<uint32_t>(strip.size())}};
  for (const auto& e : tags) {
    put16(static_cast<int>(e[0]));
    put16(static_cast<int>(e[1]));
    put32(1);
    put32(e[2]);
  }
  put32(0);
  return t + strip;
}

// The first strip of a little-endian TIFF with its compression and predictor (tags with one value).
bool StripOf(const TBytes& t, TBytes& strip, std::map<int, uint32_t>& tags) {
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(t[at]) | static_cast<uint8_t>(t[at + 1]) << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (t.size() < 8 || t.compare(0, 4, TBytes("II*\0", 4)) != 0) return false;
  const size_t ifd = u32(4);
  if (ifd + 2 > t.size()) return false;
  const uint32_t n = u16(ifd);
  // Entries that would run past the end of the file stop the loop.
  for (uint32_t i = 0; i < n && ifd + 2 + 12 * (i + 1) <= t.size(); ++i) {
    const size_t e = ifd + 2 + 12 * i;
    // Only single-valued entries are kept. Type 3 values take the first two bytes of the field,
    // and other types take all four.
    if (u32(e + 4) != 1) continue;
    tags[static_cast<int>(u16(e))] = u16(e + 2) == 3 ? u16(e + 8) : u32(e + 8);
  }
  // Fails without a strip offset (273) or byte count (279), or when the two together run past the
  // file.
  if (!tags.count(273) || !tags.count(279) || tags[273] + tags[279] > t.size()) return false;
  strip = t.substr(tags[273], tags[279]);
  return true;
}

TEST(TiffLzw, StripsExchangedWithLibtiff) {
  if (!HaveTool("tiffcp")) GTEST_SKIP() << "libtiff's tiffcp is not installed";
  const std::string dir = MakeTempDir("tifflzw");
  const int w = 211, h = 97;
  const TRows rows = PatternRows(w, h, 3);
  TBytes raw;
  for (const auto& r : rows) raw.append(reinterpret_cast<const char*>(r.data()), r.size());

  // libtiff encodes, we decode.
  SaveFile(dir + "/raw.tif", MakeTiff(w, h, 1, raw));
  // -r h asks for h rows per strip, so the whole image stays in one strip.
  ASSERT_TRUE(RunCommand("tiffcp -c lzw -r " + std::to_string(h) + " " + dir + "/raw.tif " + dir + "/lzw.tif"));
  TBytes strip;
  std::map<int, uint32_t> tags;
  ASSERT_TRUE(StripOf(LoadFile(dir + "/lzw.tif"), strip, tags));
  ASSERT_EQ(tags[259], 5u);
  // A predictor other than 1 would change the bytes the decoder has to return.
  ASSERT_TRUE(tags.count(317) == 0 || tags[317] == 1) << "tiffcp used a predictor";
  EXPECT_EQ(DecodeRows(strip, w, h), rows);

  // We encode, libtiff decodes.
  SaveFile(dir + "/ours.tif", MakeTiff(w, h, 5, EncodeRows(rows)));
  // Decompressing our strip with tiffcp must give back exactly the raw rows.
  ASSERT_TRUE(RunCommand("tiffcp -c none " + dir + "/ours.tif " + dir + "/plain.tif 2>/dev/null"));
  tags.clear();
  ASSERT_TRUE(StripOf(LoadFile(dir + "/plain.tif"), strip, tags));
  EXPECT_EQ(tags[259], 1u);
  EXPECT_EQ(strip, raw);
}

}  // namespace
