/*
 * Copies one page's tags into TIFFImageInfo, using each tag's default when the directory lacks it.
 * It then adjusts a few values: an unusable strip height, the palette's 16-bit entries, and the
 * photometric of bilevel pages with compression 1 to 4. Its only failure is bits per sample that
 * differ between samples.
 */
#include "codecs/tiff/tiff_info.h"

#include <algorithm>

#include "codecs/tiff/tiff_directory.h"
#include "codecs/tiff/tiff_tags.h"

const char* ReadTIFFImageInfo(const TIFFDirectory& d, TIFFImageInfo& info) {
  info.Intel = d.Intel();
  info.ImageWidth = d.Integer(kTagImageWidth, 0);
  info.ImageLength = d.Integer(kTagImageLength, 0);
  info.SamplesPerPixel = static_cast<int>(d.Integer(kTagSamplesPerPixel, 1));
  const std::vector<uint32_t> bits = d.IntArray(kTagBitsPerSample);
  // With no array, the single-integer read supplies the value, defaulting to 1, and the check
  // below walks an empty array.
  info.BitsPerSample = bits.empty() ? static_cast<int>(d.Integer(kTagBitsPerSample, 1)) : static_cast<int>(bits[0]);
  for (uint32_t b : bits)
    if (b != bits[0]) return "TIFF: bits per sample differ between samples";
  info.SampleFormat = static_cast<int>(d.Integer(kTagSampleFormat, 1));
  info.RowsPerStrip = d.Integer(kTagRowsPerStrip, info.ImageLength);
  // 4294967295 is the largest 32-bit unsigned value; it, or any count of zero or less, makes the
  // whole image one strip.
  if (info.RowsPerStrip == 4294967295LL || info.RowsPerStrip <= 0) info.RowsPerStrip = info.ImageLength;
  // Both default to -1, so Tiled() is false for a page without tile tags.
  info.TileWidth = d.Integer(kTagTileWidth, -1);
  info.TileLength = d.Integer(kTagTileLength, -1);
  info.Photometric = static_cast<int>(d.Integer(kTagPhotometric, 2));
  info.PlanarConfiguration = static_cast<int>(d.Integer(kTagPlanarConfiguration, 1));
  info.Orientation = static_cast<int>(d.Integer(kTagOrientation, 1));
  info.Compression = static_cast<int>(d.Integer(kTagCompression, 1));
  info.Predictor = static_cast<int>(d.Integer(kTagPredictor, 1));
  info.ResolutionUnit = static_cast<int>(d.Integer(kTagResolutionUnit, 2));
  info.XResolution = d.Rational(kTagXResolution, 0);
  info.YResolution = d.Rational(kTagYResolution, 0);
  info.T4Options = d.Integer(kTagT4Options, 0);
  info.FillOrder = static_cast<int>(d.Integer(kTagFillOrder, 1));
  info.XPosition = d.Rational(kTagXPosition, 0);
  info.YPosition = d.Rational(kTagYPosition, 0);
  info.Software = d.Text(kTagSoftware);
  info.HasJPEGProc = d.Has(kTagJPEGProc);
  info.JPEGInterchangeFormat = d.Integer(kTagJPEGInterchangeFormat, 0);
  info.JPEGInterchangeFormatLength = d.Integer(kTagJPEGInterchangeFormatLength, 0);
  info.HasJPEGQTables = d.Has(kTagJPEGQTables);
  info.ExtraSamples = static_cast<int>(d.Integer(kTagExtraSamples, 0));
  const std::string tables = d.RawBytes(kTagJPEGTables);
  info.JpegTables.assign(tables.begin(), tables.end());
  info.YCbCrSubH = static_cast<int>(d.IntegerAt(kTagYCbCrSubsampling, 0, 2));
  info.YCbCrSubV = static_cast<int>(d.IntegerAt(kTagYCbCrSubsampling, 1, 2));
  // Each coefficient keeps info's current value, the struct default, when the tag holds fewer
  // values.
  if (d.Has(kTagYCbCrCoefficients))
    for (uint32_t i = 0; i < 3; ++i) info.YCbCrCoefficients[i] = d.Real(kTagYCbCrCoefficients, i, info.YCbCrCoefficients[i]);
  if (d.Has(kTagReferenceBlackWhite))
    for (uint32_t i = 0; i < 6; ++i) info.ReferenceBlackWhite[i] = d.Real(kTagReferenceBlackWhite, i, info.ReferenceBlackWhite[i]);
  info.StripOffsets = d.OffsetArray(kTagStripOffsets);
  info.StripByteCounts = d.OffsetArray(kTagStripByteCounts);
  info.TileOffsets = d.OffsetArray(kTagTileOffsets);
  info.TileByteCounts = d.OffsetArray(kTagTileByteCounts);

  info.ColorMap.clear();
  if (d.Has(kTagColorMap) && info.BitsPerSample >= 1 && info.BitsPerSample <= 16) {
    // The tag holds three arrays of 2^BitsPerSample 16-bit values, red then green then blue, and
    // the top byte of each becomes the channel. With 4 bits, n = 16, so entry 3 takes map[3],
    // map[19] and map[35], and 0xFFFF gives 255. The 1 to 16 limit keeps the shift in range.
    const size_t n = size_t{1} << info.BitsPerSample;
    const std::vector<uint32_t> map = d.IntArray(kTagColorMap);
    info.ColorMap.assign(n, TIERGB{0, 0, 0});
    // Entries the tag does not hold stay black.
    auto at = [&](size_t i) { return i < map.size() ? static_cast<uint8_t>(map[i] >> 8) : uint8_t{0}; };
    for (size_t i = 0; i < n; ++i) {
      info.ColorMap[i].r = at(i);
      info.ColorMap[i].g = at(n + i);
      info.ColorMap[i].b = at(2 * n + i);
    }
  }
  // A bilevel page without a photometric of its own is white-is-zero.
  if (info.SamplesPerPixel == 1 && info.BitsPerSample == 1 && info.Compression >= 1 && info.Compression <= 4 &&
      info.Photometric == 2)
    info.Photometric = 0;
  return nullptr;
}
