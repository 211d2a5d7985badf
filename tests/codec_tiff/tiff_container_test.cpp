// The container: header, IFD chain and page count, tags and their defaults, strips, bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/tiff/tiff_codec.h"
#include "platform/stream.h"
#include "tiff_test_util.h"

namespace {

// Byte i is (i * 37 + seed) & 0xFF, so Grey(5) is 0, 37, 74, 111, 148 and neighbouring pixels
// always differ.
std::string Grey(int n, int seed = 0) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 37 + seed) & 0xFF));
  return s;
}

// A minimal 8-bit BlackIsZero page with one StripOffsets value and neither RowsPerStrip nor
// StripByteCounts, so the reader has to fall back on its defaults for both.
std::vector<TiffTag> GreyTags(uint32_t w, uint32_t h, uint32_t data) {
  return {Long(256, {w}), Long(257, {h}), Short(258, {8}), Short(262, {1}), Long(273, {data})};
}

// A one-strip little-endian page whose pixel data are the last bytes of the file.
std::string DataLast(uint32_t w, uint32_t h, const std::string& pixels, uint32_t declaredCount) {
  // The pixels are left empty here because the real ones are appended below, once the final file
  // size, and so their offset, is known.
  std::string file = OneStripTiff(w, h, 1, 8, 1, "", {Long(279, {declaredCount})});
  // Finds the little-endian StripOffsets entry (tag 273, LONG, count 1); its 4-byte value starts 8
  // bytes into the entry and is rewritten with the current file size.
  const size_t entry = file.find(std::string("\x11\x01\x04\x00\x01\x00\x00\x00", 8));
  const auto at = static_cast<uint32_t>(file.size());
  for (int i = 0; i < 4; ++i) file[entry + 8 + i] = static_cast<char>(at >> (8 * i));
  return file + pixels;
}

// Counts pages through the IFD chain without decoding any pixel data.
int Count(const std::string& bytes) {
  TMemoryViewStream s(bytes.data(), bytes.size());
  return CountTIFFPages(s);
}

// Three pages of widths 3, 5, 7.
std::string ThreePages(TiffBuilder& b) {
  // Each page's pixel blob is added before its IFD, and PageName (285) tags the page so the test
  // can tell which one was selected.
  for (uint32_t w : {3u, 5u, 7u}) {
    const uint32_t data = b.Blob(Grey(static_cast<int>(w)));
    std::vector<TiffTag> tags = GreyTags(w, 1, data);
    tags.push_back(Ascii(285, "page" + std::to_string(w)));
    b.Page(tags);
  }
  return b.Bytes();
}

TEST(TiffContainer, HeaderAndPageSelection) {
  {
    // An unknown byte-order mark is refused outright.
    const TiffRead r = ReadTiffBytes("XX*\0\0\0\0\0");
    EXPECT_TRUE(r.Aborting);
  }
  {
    // The header is valid, but its first-IFD offset is 0, so the chain has no pages at all.
    const std::string noPage("II*\0\0\0\0\0", 8);
    const TiffRead r = ReadTiffBytes(noPage);
    EXPECT_TRUE(r.Aborting);  // nothing loaded is a failure
    EXPECT_EQ(r.Pages, 0);
    EXPECT_FALSE(r.Bitmap->HasStorage());
  }
  for (bool intel : {true, false}) {
    SCOPED_TRACE(intel ? "II" : "MM");
    TiffBuilder b(intel);
    const std::string file = ThreePages(b);
    TiffReadOptions o;
    // Pages are numbered from 0, so 1 selects the width-5 page, whose second pixel is Grey(5)[1] =
    // 37.
    o.Page = 1;
    const TiffRead r = ReadTiffBytes(file, o);
    ASSERT_FALSE(r.Aborting) << r.Reason;
    EXPECT_EQ(r.Pages, 3);
    EXPECT_EQ(r.Params->TiffImageCount, 3);
    EXPECT_EQ(r.Params->Width, 5);
    EXPECT_EQ(r.Params->TiffPageName, "page5");
    EXPECT_EQ(r.Bitmap->Width(), 5);
    EXPECT_EQ(r.Pixel(1, 0).r, 37);
    EXPECT_EQ(Count(file), 3);
    // One past the last page aborts, yet still reports the 3 pages it counted.
    o.Page = 3;
    const TiffRead beyond = ReadTiffBytes(file, o);
    EXPECT_TRUE(beyond.Aborting);
    EXPECT_EQ(beyond.Pages, 3);
    EXPECT_FALSE(beyond.Bitmap->HasStorage());
  }
}

TEST(TiffContainer, ChainEndsAtLoopsAndAtIfdsThatDoNotFit) {
  {  // self link: counted once
    TiffBuilder b;
    const uint32_t ifd = b.Page(GreyTags(2, 1, b.Blob(Grey(2))));
    // Points the only IFD's next-link back at itself; the count must stop at 1 instead of looping.
    b.Put32(b.LastLinkAt(), ifd);
    const TiffRead r = ReadTiffBytes(b.Bytes());
    EXPECT_FALSE(r.Aborting) << r.Reason;
    EXPECT_EQ(r.Params->TiffImageCount, 1);
    EXPECT_EQ(Count(b.Bytes()), 1);
  }
  {  // a longer cycle: page 2 links back to page 0
    TiffBuilder b;
    const std::string file = ThreePages(b);
    b.Put32(b.LastLinkAt(), 8 + 4);  // first IFD follows the first page's 3 data bytes (padded)
    TMemoryViewStream s(b.Bytes().data(), b.Bytes().size());
    uint8_t head[8];
    s.Read(head, 8);
    // The actual first-IFD offset is read back from the header, so the last link points at page 0
    // whatever padding the builder used.
    const uint32_t first = head[4] | head[5] << 8 | head[6] << 16 | head[7] << 24;
    b.Put32(b.LastLinkAt(), first);
    EXPECT_EQ(Count(b.Bytes()), 3);
  }
  {  // truncated last IFD: no room for its link
    TiffBuilder b;
    const std::string file = ThreePages(b);
    // Dropping 2 bytes cuts the last IFD's 4-byte link, and a page without room for its link is
    // not counted.
    const std::string cut = file.substr(0, file.size() - 2);
    EXPECT_EQ(Count(cut), 2);
  }
  {  // an entry count that cannot fit in the stream
    TiffBuilder b;
    b.Page(GreyTags(2, 1, b.Blob(Grey(2))));
    std::string bytes = b.Bytes();
    const uint32_t ifd = static_cast<uint8_t>(bytes[4]) | static_cast<uint8_t>(bytes[5]) << 8;
    // Entry count 0xFFFF would need 65535 * 12 bytes of entries; the stream is far shorter, so not
    // even this page counts.
    bytes[ifd] = '\xFF';
    bytes[ifd + 1] = '\xFF';
    EXPECT_EQ(Count(bytes), 0);
    const TiffRead r = ReadTiffBytes(bytes);
    EXPECT_FALSE(r.Bitmap->HasStorage());
  }
  {  // link pointing past the end
    TiffBuilder b;
    b.Page(GreyTags(2, 1, b.Blob(Grey(2))));
    // The first page stays counted; only the link beyond the stream ends the chain.
    b.Put32(b.LastLinkAt(), 0x7FFFFFF0);
    EXPECT_EQ(Count(b.Bytes()), 1);
  }
}

TEST(TiffContainer, StripsRowsPerStripAndByteCounts) {
  const int w = 4, h = 6;
  const std::string pixels = Grey(w * h);
  struct Case {
    const char* name;
    uint32_t rowsPerStrip;  // 0: tag absent
    bool counts;            // StripByteCounts present
    bool shortCounts;       // fewer counts than offsets, and one 0
  } cases[] = {
      {"RowsPerStrip absent", 0, true, false},
      {"RowsPerStrip 2^32-1", 0xFFFFFFFF, true, false},
      {"StripByteCounts missing", 0, false, false},
      {"two rows per strip", 2, true, false},
      {"counts shorter than offsets and 0", 2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TiffBuilder b;
    std::vector<uint32_t> offsets, counts;
    // An absent RowsPerStrip and 2^32-1 both mean the whole image is one strip; with 2, the 6 rows
    // become 3 strips of 8 bytes at y = 0, 2, 4.
    const int rps = c.rowsPerStrip == 0 || c.rowsPerStrip == 0xFFFFFFFF ? h : static_cast<int>(c.rowsPerStrip);
    for (int y = 0; y < h; y += rps) {
      offsets.push_back(b.Blob(pixels.substr(static_cast<size_t>(y * w), static_cast<size_t>(rps * w))));
      counts.push_back(static_cast<uint32_t>(rps * w));
    }
    if (c.shortCounts) {
      // With 3 offsets and only 2 counts, one of which is 0, the reader must still find all 6 rows
      // from the offsets and row sizes.
      counts.pop_back();
      counts[1] = 0;
    }
    std::vector<TiffTag> tags = {Long(256, {w}), Long(257, {h}), Short(258, {8}), Short(262, {1}), Long(273, offsets)};
    if (c.rowsPerStrip != 0) tags.push_back(Long(278, {c.rowsPerStrip}));
    if (c.counts) tags.push_back(Long(279, counts));
    b.Page(tags);
    const TiffRead r = ReadTiffBytes(b.Bytes());
    ASSERT_FALSE(r.Aborting) << r.Reason;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(r.Pixel(x, y).r, static_cast<uint8_t>(pixels[static_cast<size_t>(y * w + x)]));
  }
}

TEST(TiffContainer, ParametersFromTags) {
  // Big-endian (MM) file, so every tag is read in Motorola order.
  TiffBuilder b(false);
  const uint32_t data = b.Blob(Grey(2));
  std::vector<TiffTag> tags = GreyTags(2, 1, data);
  tags.push_back(Rational(282, 11811, 100));
  tags.push_back(Rational(283, 300, 1));
  tags.push_back(Short(296, {3}));
  tags.push_back(Rational(286, 254, 10));
  tags.push_back(Ascii(269, "doc"));
  tags.push_back(Ascii(270, "a description"));
  tags.push_back(Short(297, {2, 9}));
  tags.push_back(Ascii(271, "Maker"));
  tags.push_back(Short(274, {1}));
  b.Page(tags);
  const TiffRead r = ReadTiffBytes(b.Bytes());
  ASSERT_FALSE(r.Aborting) << r.Reason;
  const TIOParamsVals& p = *r.Params;
  // Unit 3 is centimetres: 118.11 * 2.54 = 299.9994 gives 299, and 300 * 2.54 gives 762.
  EXPECT_EQ(p.DpiX, 299);
  EXPECT_EQ(p.DpiY, 762);
  // XPosition 254/10 = 25.4 centimetres, reported as 10 inches.
  EXPECT_EQ(p.TiffXPosition, 10);
  EXPECT_EQ(p.TiffDocumentName, "doc");
  EXPECT_EQ(p.TiffImageDescription, "a description");
  EXPECT_EQ(p.TiffPageNumber, 2);
  EXPECT_EQ(p.TiffPageCount, 9);
  EXPECT_EQ(p.ExifMake, "Maker");
  // The Exif fields keep the raw resolution and unit rather than the dpi.
  EXPECT_DOUBLE_EQ(p.ExifXResolution, 118.11);
  EXPECT_EQ(p.ExifResolutionUnit, 3);
  EXPECT_EQ(p.TiffPhotometric, ioTiffBlackIsZero);
  EXPECT_EQ(p.BitsPerSample, 8);
  EXPECT_EQ(p.SamplesPerPixel, 1);
  EXPECT_TRUE(p.ExifHasData == false);

  struct CompressionCase {
    uint32_t tag, t4;
    TIETiffCompression expect;
  } comp[] = {{1, 0, ioTiffUncompressed}, {2, 0, ioTiffCCITT1D},   {3, 0, ioTiffG3Fax1D}, {3, 1, ioTiffG3Fax2D},
              {4, 0, ioTiffG4Fax},        {7, 0, ioTiffJPEG},      {32773, 0, ioTiffPackBits}, {34712, 0, ioTiffOther}};
  for (const CompressionCase& c : comp) {
    TiffReadOptions o;
    o.ParamsOnly = true;
    // An 8 x 1 bilevel page with one byte; T4Options (292) bit 0 separates G3 1D from 2D.
    // ParamsOnly fills the parameters but leaves the bitmap unallocated.
    const TiffRead q = ReadTiffBytes(OneStripTiff(8, 1, 1, 1, 0, "\xFF", {Long(292, {c.t4})}, true, c.tag), o);
    EXPECT_EQ(q.Params->TiffCompression, c.expect) << c.tag;
    EXPECT_FALSE(q.Bitmap->HasStorage());
  }
}

TEST(TiffContainer, OrientationIsUndoneOnlyWhenAsked) {
  // 3 x 2 stored: values 10..15 row by row.
  const std::string px = "\x0A\x0B\x0C\x0D\x0E\x0F";
  struct Case {
    int orientation;
    int w, h;
    std::vector<int> expect;  // view rows
  } cases[] = {
      {1, 3, 2, {10, 11, 12, 13, 14, 15}}, {2, 3, 2, {12, 11, 10, 15, 14, 13}}, {3, 3, 2, {15, 14, 13, 12, 11, 10}},
      {4, 3, 2, {13, 14, 15, 10, 11, 12}}, {5, 2, 3, {10, 13, 11, 14, 12, 15}}, {6, 2, 3, {13, 10, 14, 11, 15, 12}},
      {7, 2, 3, {15, 12, 14, 11, 13, 10}}, {8, 2, 3, {12, 15, 11, 14, 10, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    const std::string file = OneStripTiff(3, 2, 1, 8, 1, px, {Short(274, {static_cast<uint32_t>(c.orientation)})});
    const TiffRead r = ReadTiffBytes(file);
    ASSERT_FALSE(r.Aborting) << r.Reason;
    ASSERT_EQ(r.Bitmap->Width(), c.w);
    ASSERT_EQ(r.Bitmap->Height(), c.h);
    EXPECT_EQ(r.Params->TiffOrientation, c.orientation);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) EXPECT_EQ(r.Pixel(x, y).r, c.expect[static_cast<size_t>(y * c.w + x)]);
    TiffReadOptions keep;
    // Without adjustment the stored 3 x 2 layout is kept, but the tag value is still reported.
    keep.AdjustOrientation = false;
    const TiffRead s = ReadTiffBytes(file, keep);
    EXPECT_EQ(s.Bitmap->Width(), 3);
    EXPECT_EQ(s.Pixel(1, 0).r, 11);
    EXPECT_EQ(s.Params->TiffOrientation, c.orientation);
  }
}

TEST(TiffContainer, BadInputAbortsWithoutReadingOutside) {
  struct Case {
    const char* name;
    std::string file;
    bool aborts;
  };
  std::vector<Case> cases;
  cases.push_back({"bits per sample differ", OneStripTiff(1, 1, 3, 8, 2, "abc", {Short(258, {8, 8, 16})}), true});
  cases.push_back({"zero width", OneStripTiff(0, 1, 1, 8, 1, "a"), true});
  cases.push_back({"absurd size from a tiny file", OneStripTiff(100000, 100000, 3, 8, 2, "abc"), true});
  cases.push_back({"offset beyond the stream", OneStripTiff(2, 1, 1, 8, 1, "ab", {Long(273, {0x7FFFFFF0})}), true});
  // A 2 x 2 page needs 4 bytes but only 2 follow the offset; the same 2 bytes are enough for the 2
  // x 1 case below, so that one loads despite the huge count.
  cases.push_back({"byte count beyond the stream", DataLast(2, 2, "ab", 0xFFFFFFF0), true});
  cases.push_back({"byte count beyond the stream but data enough", DataLast(2, 1, "ab", 0xFFFFFFF0), false});
  // No TiffLzwDecompress plug-in is set in these parameters, so LZW data cannot be decoded.
  cases.push_back({"LZW without a plug-in", OneStripTiff(2, 1, 1, 8, 1, "ab", {}, true, 5), true});
  cases.push_back({"unsupported compression", OneStripTiff(2, 1, 1, 8, 1, "ab", {}, true, 8), true});
  // PlanarConfiguration 2 combined with 16 x 16 tiles (322, 323).
  cases.push_back({"tiles with separate planes",
                   OneStripTiff(2, 1, 3, 8, 2, "abcdef", {Short(284, {2}), Long(322, {16}), Long(323, {16})}), true});
  cases.push_back({"colour map count far beyond the stream",
                   OneStripTiff(2, 1, 1, 8, 3, "ab", {TiffTag{320, 3, {0, 0, 0}, {}}}), false});
  // A StripOffsets entry with no values leaves no data to read.
  cases.push_back({"no strip offsets", OneStripTiff(2, 1, 1, 8, 1, "ab", {TiffTag{273, 9, {}, {}}}), true});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name).rfind("colour map", 0) == 0) {
      // Patch the count of the 3-element ColorMap to a huge one.
      const size_t at = c.file.find(std::string("\x40\x01\x03\x00\x03\x00\x00\x00", 8));
      ASSERT_NE(at, std::string::npos);
      c.file[at + 7] = '\x40';
    }
    const TiffRead r = ReadTiffBytes(c.file);
    EXPECT_EQ(r.Aborting, c.aborts) << r.Reason;
  }
}

TEST(TiffContainer, ManyStripsRunningToTheEndReadOnlyWhatTheirRowsNeed) {
  // 20000 one-row strips, no byte counts, all at the same offset: each strip is one byte.
  TiffBuilder b;
  // Every one of the 20000 offsets points at this blob with no byte counts; if each strip ran to
  // the end of the file, the reader would take in about 20000 bytes per strip.
  const uint32_t data = b.Blob(Grey(20000, 5));
  b.Page({Long(256, {1}), Long(257, {20000}), Short(258, {8}), Short(262, {1}), Long(278, {1}),
          Long(273, std::vector<uint32_t>(20000, data))});
  const TiffRead r = ReadTiffBytes(b.Bytes());
  ASSERT_FALSE(r.Aborting) << r.Reason;
  // Every strip starts at the same byte, so the last row holds Grey(1, 5)[0] = 5.
  EXPECT_EQ(r.Pixel(0, 19999).r, static_cast<uint8_t>(Grey(1, 5)[0]));
}

TEST(TiffContainer, TruncatedStripKeepsTheRowsBeforeIt) {
  // 4 rows declared, 2.5 rows of data present.
  const std::string file = DataLast(4, 4, Grey(10, 1), 16);
  const TiffRead r = ReadTiffBytes(file);
  EXPECT_TRUE(r.Aborting);
  ASSERT_TRUE(r.Bitmap->HasStorage());
  // Grey(10, 1)[7] is (7 * 37 + 1) & 0xFF = 4; the missing row 3 stays 0.
  EXPECT_EQ(r.Pixel(3, 1).r, static_cast<uint8_t>(Grey(10, 1)[7]));
  EXPECT_EQ(r.Pixel(0, 3).r, 0);
}

TEST(TiffContainer, PackBitsStripsAndLzwPlugIn) {
  // 130 equal bytes: a run of 128 and a literal of two.
  const std::string packed = std::string("\x81\x07\x01\x07\x07", 5);
  const TiffRead r = ReadTiffBytes(OneStripTiff(130, 1, 1, 8, 1, packed, {}, true, 32773));
  ASSERT_FALSE(r.Aborting) << r.Reason;
  for (int x = 0; x < 130; ++x) ASSERT_EQ(r.Pixel(x, 0).r, 7);
  // A packed run that stops early fails the row.
  EXPECT_TRUE(ReadTiffBytes(OneStripTiff(130, 1, 1, 8, 1, std::string("\x81\x07", 2), {}, true, 32773)).Aborting);
}

// Test plug-in: "compressed" data are the raw rows; the state is the read position.
const uint8_t* CopyingLzw(const uint8_t* input, int64_t inputBytes, int rowBytes, void** state) {
  // The returned pointer is into this buffer, so it is only valid until the next call.
  static std::vector<uint8_t> row;
  // A null input is the release call: it frees the position allocated on the first row.
  if (input == nullptr) {
    delete static_cast<int64_t*>(*state);
    *state = nullptr;
    return nullptr;
  }
  if (*state == nullptr) *state = new int64_t(0);
  int64_t& at = *static_cast<int64_t*>(*state);
  // Not enough input for a whole row is returned as nullptr, the plug-in's failure result.
  if (at + rowBytes > inputBytes) return nullptr;
  row.assign(input + at, input + at + rowBytes);
  at += rowBytes;
  return row.data();
}

TEST(TiffContainer, LzwPagesGoThroughThePlugInWithThePredictor) {
  // Differenced RGB: pixel 0 = (10, 20, 30), each next pixel adds (1, 2, 3).
  const std::string diffs = std::string("\x0A\x14\x1E\x01\x02\x03\x01\x02\x03", 9);
  // Predictor 2 makes the reader add each sample to the one before it after the plug-in returns
  // the row.
  const std::string file = OneStripTiff(3, 1, 3, 8, 2, diffs, {Short(317, {2})}, true, 5);
  TiffRead r;
  // ReadTIFF is called directly so that the plug-in can be installed on the parameters it reads
  // with; Aborting is shared through the progress record.
  r.Params->TiffLzwDecompress = &CopyingLzw;
  TMemoryViewStream s(file.data(), file.size());
  TProgressRec progress;
  progress.Aborting = &r.Aborting;
  ReadTIFF(*r.Bitmap, s, r.Pages, false, true, nullptr, false, progress, r.Params.get());
  ASSERT_FALSE(r.Aborting);
  // Pixel 2 is the accumulated sum: 10 + 1 + 1 = 12, 20 + 2 + 2 = 24, 30 + 3 + 3 = 36.
  EXPECT_EQ(r.Pixel(2, 0).r, 12);
  EXPECT_EQ(r.Pixel(2, 0).g, 24);
  EXPECT_EQ(r.Pixel(2, 0).b, 36);
}

}  // namespace
