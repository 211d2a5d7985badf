// Hostile input: truncation, broken boxes, huge declared sizes and tile counts, mismatched
// components and unsupported colour spaces all end with Aborting and nothing allocated.
#include <gtest/gtest.h>

#include "tests/codec_jpeg2000/j2k_test_util.h"

namespace {

std::string Pattern(OPJ_CODEC_FORMAT codec, int w = 64, int h = 48) {
  std::vector<TTestComponent> comps;
  for (int i = 0; i < 3; ++i) comps.push_back({8, false, 1, 1, [i](int x, int y) { return (x * x + y * (i + 5)) & 255; }});
  return OpjEncode(w, h, comps, OPJ_CLRSPC_SRGB, codec);
}

void PutU32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// Offset of the SIZ marker's Lsiz field.
size_t SizAt(const std::string& s) { return s.find(std::string("\xFF\x4F\xFF\x51", 4)) + 4; }

void ExpectRefused(const std::string& bytes, const std::string& what) {
  TJ2kRun run;
  DecodeJ2k(bytes, run);
  EXPECT_TRUE(run.aborting) << what;
  EXPECT_NE(run.progress.Reason, nullptr) << what;
}

TEST(J2kBadInput, TruncatedFilesAbort) {
  for (OPJ_CODEC_FORMAT codec : {OPJ_CODEC_J2K, OPJ_CODEC_JP2}) {
    const std::string full = Pattern(codec);
    for (size_t keep : {size_t{0}, size_t{3}, size_t{12}, size_t{20}, size_t{60}, size_t{100}, full.size() / 2,
                        full.size() - 3}) {
      ExpectRefused(full.substr(0, keep), "codec " + std::to_string(codec) + " cut at " + std::to_string(keep));
    }
  }
}

TEST(J2kBadInput, BrokenBoxesAbort) {
  const std::string jp2 = Pattern(OPJ_CODEC_JP2);
  struct TCase {
    const char* what;
    size_t at;
    uint32_t value;
  };
  // The box after the signature is the file type box at offset 12.
  const TCase cases[] = {{"box longer than the file", 12, 0x7FFFFFF0}, {"box shorter than its header", 12, 5},
                         {"box running to the end", 12, 0}, {"renamed code stream box", jp2.find("jp2c"), 0x6A703278}};
  for (const TCase& c : cases) {
    std::string bad = jp2;
    PutU32(bad, c.at, c.value);
    ExpectRefused(bad, c.what);
  }
  ExpectRefused(jp2.substr(0, jp2.find("jp2c") - 4), "no code stream box");
  ExpectRefused(std::string("\0\0\0\x0CjP  \r\n\x87\n", 12) + "garbage garbage garbage", "signature then garbage");
  ExpectRefused("not a JPEG 2000 file at all", "no signature");
}

TEST(J2kBadInput, DeclaredSizesTheFileCannotHoldAreRefusedBeforeDecoding) {
  for (OPJ_CODEC_FORMAT codec : {OPJ_CODEC_J2K, OPJ_CODEC_JP2}) {
    const std::string good = Pattern(codec);
    const size_t siz = SizAt(good);  // Lsiz, Rsiz, Xsiz @+4, Ysiz @+8, ..., XTsiz @+20, YTsiz @+24
    struct TCase {
      const char* what;
      size_t field;
      uint32_t value;
    };
    const TCase cases[] = {{"huge width", 4, 0x40000000}, {"huge square", 8, 0x00100000},
                           {"one-pixel tile columns", 20, 1}, {"empty area", 4, 0},
                           {"zero tile size", 24, 0},       {"tiles the file does not hold", 24, 7}};
    for (const TCase& c : cases) {
      std::string bad = good;
      PutU32(bad, siz + c.field, c.value);
      if (c.field == 8) PutU32(bad, siz + 4, 0x00100000), PutU32(bad, siz + 20, 0x00100000), PutU32(bad, siz + 24, 0x00100000);
      TJ2kRun run;
      DecodeJ2k(bad, run);
      EXPECT_TRUE(run.aborting) << c.what;
      EXPECT_EQ(run.bitmap.Width(), 0) << c.what;
    }
    // Header-only reads report only sizes the library can hold.
    std::string wide = good;
    PutU32(wide, siz + 4, 0x40000000);
    PutU32(wide, siz + 20, 0x40000000);
    TJ2kRun header;
    DecodeJ2k(wide, header, true);
    EXPECT_TRUE(header.aborting);
    EXPECT_STREQ(header.progress.Reason, "JPEG 2000 image is too large");
  }
}

TEST(J2kBadInput, DamagedComponentsAbort) {
  const std::string good = Pattern(OPJ_CODEC_J2K);
  const size_t comps = SizAt(good) + 38;  // Ssiz, XRsiz, YRsiz per component
  struct TCase {
    const char* what;
    size_t at;
    char value;
  };
  const TCase cases[] = {{"zero horizontal step", comps + 1, 0}, {"zero vertical step", comps + 5, 0},
                         {"precision 38", comps, 37}};
  for (const TCase& c : cases) {
    std::string bad = good;
    bad[c.at] = c.value;
    ExpectRefused(bad, c.what);
  }
  // A changed step still describes a consistent image: the smaller component is read
  // through its own grid and the image keeps its declared size.
  std::string stepped = good;
  stepped[comps + 4] = 2;
  TJ2kRun run;
  DecodeJ2k(stepped, run);
  ASSERT_FALSE(run.aborting) << run.progress.Reason;
  EXPECT_EQ(run.bitmap.Width(), 64);
  EXPECT_EQ(run.bitmap.Height(), 48);
}

TEST(J2kBadInput, UnsupportedColourSpacesAbort) {
  const std::string good = Pattern(OPJ_CODEC_JP2);
  const size_t enumcs = good.find("colr") + 7;  // method, precedence, approximation, EnumCS
  ASSERT_EQ(static_cast<uint8_t>(good[enumcs + 3]), 16);  // sRGB as written
  // CMYK of three components only, e-sRGB, ROMM-RGB, and a value no standard defines.
  for (uint32_t space : {12u, 20u, 21u, 1000u}) {
    std::string bad = good;
    PutU32(bad, enumcs, space);
    for (bool paramsOnly : {true, false}) {
      TJ2kRun run;
      DecodeJ2k(bad, run, paramsOnly);
      EXPECT_TRUE(run.aborting) << space;
      EXPECT_STREQ(run.progress.Reason, "JPEG 2000 colour space is not supported") << space;
      EXPECT_EQ(run.bitmap.Width(), 0);
    }
  }
}

TEST(J2kBadInput, EveryByteFlipOfASmallFileIsSurvived) {
  // No crash and no leak under the sanitizers: each corrupted file either decodes to the
  // declared size or aborts.
  const std::string good = Pattern(OPJ_CODEC_JP2, 9, 7);
  int refused = 0;
  for (size_t i = 0; i < good.size(); ++i) {
    std::string bad = good;
    bad[i] = static_cast<char>(bad[i] ^ 0xA5);
    TJ2kRun run;
    DecodeJ2k(bad, run);
    if (run.aborting) {
      ++refused;
    } else {
      EXPECT_EQ(run.bitmap.Width(), run.params->Width) << i;
      EXPECT_EQ(run.bitmap.Height(), run.params->Height) << i;
    }
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
