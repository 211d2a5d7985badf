// CCITT and PackBits coding: the code tables, the encoders' exact output for known inputs,
// and hand-made strips with EOLs, fill bits, tag bits and FillOrder 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/tiff/tiff_fax_decode.h"
#include "codecs/tiff/tiff_fax_encode.h"
#include "codecs/tiff/tiff_fax_tables.h"
#include "codecs/tiff/tiff_packbits.h"
#include "tiff_test_util.h"

namespace {

// Bits written as text ("0101...") packed most significant first, zero padded.
std::string Pack(const std::string& bits) {
  // For example "101" packs to the single byte 0xA0.
  std::string out((bits.size() + 7) / 8, '\0');
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') out[i / 8] = static_cast<char>(out[i / 8] | (0x80 >> (i % 8)));
  return out;
}

// After the whole bytes, appends the encoder's pendingBits low bits of `pending`, so a part-filled
// byte can be checked too.
std::string Unpack(const std::vector<uint8_t>& bytes, int pendingBits = 0, uint8_t pending = 0) {
  std::string s;
  for (uint8_t b : bytes)
    for (int i = 7; i >= 0; --i) s.push_back((b >> i) & 1 ? '1' : '0');
  for (int i = pendingBits - 1; i >= 0; --i) s.push_back((pending >> i) & 1 ? '1' : '0');
  return s;
}

TEST(TiffFaxTables, EveryCodeIsFoundAsItself) {
  for (int colour : {kFaxWhite, kFaxBlack}) {
    const TFaxCode* codes = FaxCodes(colour);
    for (int e = 0; e < kFaxCodesPerColour; ++e) {
      // Each code is left-aligned in a 32-bit window as a decoder would see the next bits; the
      // lookup must return that code's own entry index.
      const uint32_t window = codes[e].Bits << (32 - codes[e].Length);
      ASSERT_EQ(FaxLookup(colour, window), e) << "colour " << colour << " entry " << e;
    }
    EXPECT_EQ(FaxLookup(colour, 0), -1);  // 32 zeros start no code
  }
  // A white run of 0 still takes an 8-bit terminating code, and 2560 is the longest make-up.
  EXPECT_EQ(FaxTerminating(kFaxWhite, 0).Length, 8);
  EXPECT_EQ(FaxMakeUp(kFaxBlack, 2560).Run, 2560);
}

TEST(TiffFaxEncode, A3000PixelWhiteRowUsesTheLongMakeUpCodes) {
  std::vector<uint8_t> row(375, 0), out;
  TFaxEncoderState st;
  EncodeG3Row(row.data(), 3000, out, st);
  FlushG3(out, st);
  // EOL, 2560 make-up, 384 make-up, white terminating 56; then the zero fill.
  const std::string expect = "000000000001" "000000011111" "00110111" "01011001";
  const std::string got = Unpack(out);
  EXPECT_EQ(got.substr(0, expect.size()), expect);
  EXPECT_EQ(got.size(), (expect.size() + 7) / 8 * 8);
  EXPECT_EQ(got.find('1', expect.size()), std::string::npos);
}

TEST(TiffFaxEncode, G3KeepsPartialBytesUntilTheFlush) {
  // 8 pixels: 3 white, 5 black: EOL "1000" "0011" -> 20 bits; 10 white pixels: EOL "00111".
  TFaxEncoderState st;
  std::vector<uint8_t> out;
  // 0x1F is 00011111: three white pixels, then five black.
  const uint8_t row1[1] = {0x1F};
  EncodeG3Row(row1, 8, out, st);
  // 12 + 4 + 4 = 20 bits: two whole bytes out and 4 bits pending in the state.
  EXPECT_EQ(Unpack(out, st.PendingBits, st.PendingByte), "000000000001" "1000" "0011");
  EXPECT_EQ(out.size(), 2u);
  EXPECT_EQ(st.PendingBits, 4);
  out.clear();
  const uint8_t row2[2] = {0, 0};
  EncodeG3Row(row2, 10, out, st);
  EXPECT_EQ(st.PendingBits, 5);  // 4 + 12 + 5 = 21 bits: two bytes out, five pending
  EXPECT_EQ(Unpack(out, st.PendingBits, st.PendingByte), "0011" "000000000001" "00111");
  out.clear();
  FlushG3(out, st);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], 0x38);  // 00111 completed with zeros
  EXPECT_EQ(st.PendingBits, 0);
}

TEST(TiffPackBits, RunsAndLiterals) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {std::string(130, 'a'), std::string("\x81" "a" "\x01" "aa", 5)},
      {"aaa", std::string("\x02" "aaa", 4)},
      {"aaaab", std::string("\xFD" "a" "\x00" "b", 4)},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    EncodePackBits(reinterpret_cast<const uint8_t*>(c.in.data()), static_cast<int64_t>(c.in.size()), out);
    EXPECT_EQ(std::string(out.begin(), out.end()), c.out) << c.in.size();
    // One byte larger than the input, so the buffer is non-empty even for the empty case.
    std::vector<uint8_t> back(c.in.size() + 1);
    int64_t cursor = 0;
    ASSERT_TRUE(PackBitsDecodeRow(out.data(), static_cast<int64_t>(out.size()), cursor, back.data(),
                                  static_cast<int64_t>(c.in.size())));
    EXPECT_EQ(std::string(back.begin(), back.begin() + static_cast<long>(c.in.size())), c.in);
  }
  // -128 is skipped; output past the row is dropped.
  const std::string data("\x80\xFE" "x" "\x02" "abc", 7);
  std::vector<uint8_t> row(2);
  int64_t cursor = 0;
  ASSERT_TRUE(PackBitsDecodeRow(reinterpret_cast<const uint8_t*>(data.data()), 7, cursor, row.data(), 2));
  EXPECT_EQ(row[0], 'x');
  EXPECT_EQ(row[1], 'x');
}

// Decodes `rows` rows of `width` pixels from hand-made bits through the reader.
TiffRead DecodeFax(const std::string& data, int width, int rows, uint32_t compression, uint32_t t4 = 0,
                   uint32_t fillOrder = 1) {
  // Tag 292 holds the T.4 options (bit 0 is 2D coding, bit 2 is fill bits) and tag 266 the fill
  // order.
  return ReadTiffBytes(OneStripTiff(static_cast<uint32_t>(width), static_cast<uint32_t>(rows), 1, 1, 0, data,
                                    {Long(292, {t4}), Short(266, {fillOrder})}, true, compression));
}

std::string RowText(const TiffRead& r, int y) {
  std::string s;
  // '.' is white (nonzero red) and '#' is black.
  for (int x = 0; x < r.Bitmap->Width(); ++x) s.push_back(r.Pixel(x, y).r ? '.' : '#');
  return s;
}

TEST(TiffFaxDecode, HandMadeStrips) {
  const std::string eol = "000000000001";
  // Code names give colour and run length: w3 is a white run of 3, b8 a black run of 8, and so on.
  const std::string w3 = "1000", w8 = "10011", w0 = "00110101", b5 = "0011", b8 = "000101", b3 = "10";
  struct Case {
    const char* name;
    uint32_t compression, t4;
    std::string bits;
    int width;
    std::vector<std::string> rows;
  } cases[] = {
      {"T.4 1D rows each after an EOL", 3, 0, eol + w3 + b5 + eol + w0 + b8, 8, {"...#####", "########"}},
      {"T.4 1D EOLs with fill zeros", 3, 4, "0000" + eol + w3 + b5 + "0000000" + eol + w8, 8, {"...#####", "........"}},
      {"T.4 2D with tag bit 1 on every row", 3, 1, eol + "1" + w3 + b5 + eol + "1" + w8, 8, {"...#####", "........"}},
      {"T.4 2D: second row vertical against the first", 3, 1, eol + "1" + w3 + b5 + eol + "0" + "011" + "1", 8,
       {"...#####", "....####"}},
      {"modified Huffman rows start on byte boundaries", 2, 0, w3 + b3 + "00" + w0 + b3 + w3 + "00" + "1110", 6,
       {"...###", "###...", "......"}},
      {"T.6 stops at the EOLs after the last row", 4, 0, "001" + w3 + b5 + "1" + eol + eol, 8,
       {"...#####", "...#####"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int rows = static_cast<int>(c.rows.size());
    const TiffRead r = DecodeFax(Pack(c.bits), c.width, rows, c.compression, c.t4);
    ASSERT_FALSE(r.Aborting) << r.Reason;
    for (int y = 0; y < rows; ++y) EXPECT_EQ(RowText(r, y), c.rows[static_cast<size_t>(y)]) << "row " << y;
  }
}

TEST(TiffFaxDecode, FillOrder2IsTheBitReversedData) {
  std::vector<uint8_t> img(4 * 40, 0);
  // A fixed, irregular bit pattern, so rows differ from each other and from their neighbours.
  for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<uint8_t>((i * 73) ^ (i >> 2));
  for (uint32_t compression : {2u, 3u, 4u}) {
    SCOPED_TRACE(compression);
    std::vector<uint8_t> coded;
    TFaxEncoderState st;
    for (int y = 0; y < 40; ++y) {
      const uint8_t* row = img.data() + 4 * y;
      // Rows are 4 bytes apart, but only their first 30 pixels are coded.
      if (compression == 2) EncodeModifiedHuffmanRow(row, 30, coded, st);
      else if (compression == 3) EncodeG3Row(row, 30, coded, st);
      else EncodeG4Row(row, 30, coded, st);
    }
    // Only the T.4 and T.6 encoders keep pending bits that need a flush.
    if (compression == 3) FlushG3(coded, st);
    if (compression == 4) FlushG4(coded, st);
    std::string msb(coded.begin(), coded.end()), lsb = msb;
    // Reverses the bits of every byte, which is what FillOrder 2 stores.
    for (char& ch : lsb) {
      uint8_t b = static_cast<uint8_t>(ch), r = 0;
      for (int i = 0; i < 8; ++i) r = static_cast<uint8_t>(r | (((b >> i) & 1) << (7 - i)));
      ch = static_cast<char>(r);
    }
    const TiffRead a = DecodeFax(msb, 30, 40, compression, 0, 1);
    const TiffRead b = DecodeFax(lsb, 30, 40, compression, 0, 2);
    ASSERT_FALSE(a.Aborting);
    ASSERT_FALSE(b.Aborting);
    for (int y = 0; y < 40; ++y) {
      ASSERT_EQ(RowText(a, y), RowText(b, y));
      // Red 0 is black.
      for (int x = 0; x < 30; ++x) {  // the encoder's black is 1; the page is white-is-zero
        const bool black = (img[static_cast<size_t>(4 * y + x / 8)] >> (7 - x % 8)) & 1;
        ASSERT_EQ(a.Pixel(x, y).r == 0, black) << x << "," << y;
      }
    }
  }
}

TEST(TiffFaxDecode, BadOrShortDataAbortsAndKeepsTheRowsDecoded) {
  const std::string eol = "000000000001";
  const std::string w3 = "1000", b5 = "0011";
  struct Case {
    const char* name;
    std::string data;
    uint32_t compression, t4;
    int goodRows;  // rows that decode before the fault
  } cases[] = {
      {"zeros, 1D", std::string(40, '\0'), 3, 0, 0},
      {"zeros, 2D", std::string(40, '\0'), 3, 1, 0},
      {"zeros, T.6", std::string(40, '\0'), 4, 0, 0},
      {"make-up codes only", Pack(std::string(60, '0') + "11011110111101111011110111101111011"), 3, 0, 0},
      {"two 1D rows, then bits that start no code", Pack(eol + w3 + b5 + eol + w3 + b5 + eol + "0000000011111111"), 3, 0, 2},
      {"T.6: one row, then the end-of-block", Pack("001" + w3 + b5 + "1" + eol + eol), 4, 0, 1},
      {"modified Huffman: data end inside row 2", Pack(w3 + b5 + "0000" + w3), 2, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TiffRead r = DecodeFax(c.data, 8, 20, c.compression, c.t4);
    EXPECT_TRUE(r.Aborting);
    // The bitmap keeps its storage after the abort, so rows decoded before the fault stay
    // readable.
    ASSERT_TRUE(r.Bitmap->HasStorage());
    for (int y = 0; y < c.goodRows; ++y) EXPECT_EQ(RowText(r, y), "...#####") << y;
  }
  // A page far larger than its coded bytes could describe is refused before allocating: one
  // zero byte for 100 x 100 decodes nothing, and 16777216 x 341 in 40 bytes is not attempted.
  EXPECT_TRUE(DecodeFax(std::string(1, '\0'), 100, 100, 4).Aborting);
  const TiffRead huge = DecodeFax(std::string(40, '\xFF'), 16777216, 341, 4);
  EXPECT_TRUE(huge.Aborting);
  EXPECT_FALSE(huge.Bitmap->HasStorage());
  // Four zero bytes for 1700 x 3000 are also refused.
  EXPECT_TRUE(DecodeFax(std::string(4, '\0'), 1700, 3000, 4).Aborting);
}

}  // namespace
