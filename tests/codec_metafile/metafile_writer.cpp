/*
 * Builds WMF and EMF byte streams in memory for tests, writing every value little-endian through
 * Put16 and Put32. Each writer appends encoded records to its private buffer as its chainable
 * methods are called. Bytes then assembles a header plus a copy of those records, optionally
 * followed by an end record, without changing the writer, so it can be called repeatedly. Size
 * fields are computed from the padded body unless the caller passes an explicit size, which lets a
 * test write a record whose size field disagrees with its body.
 */
#include "tests/codec_metafile/metafile_writer.h"

// Writes the low 16 bits of v, low byte first, and drops any higher bits, so a negative coordinate
// comes out as its two's-complement word: -1 becomes FF FF.
void Put16(TBytes& b, int v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// Two Put16 words, low word first, so all four bytes end up little-endian.
void Put32(TBytes& b, uint32_t v) {
  Put16(b, static_cast<int>(v & 0xFFFF));
  Put16(b, static_cast<int>(v >> 16));
}

// topDown must hold width * height colours, indexed y * width + x from the top row down.
TBytes Dib24(int width, int height, const std::vector<uint32_t>& topDown) {
  TBytes b;
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(width));
  Put32(b, static_cast<uint32_t>(height));
  Put16(b, 1);
  Put16(b, 24);
  // The remaining six 32-bit header fields are all zero.
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  // Each stored row is padded to a multiple of four bytes. For width 3 there are 9 pixel bytes and
  // (9 + 3) & ~3 = 12, so three zero bytes follow each row.
  const int row = (width * 3 + 3) & ~3;
  // Rows are written from the last top-down row to the first, which is the storage order a
  // positive header height calls for.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t c = topDown[static_cast<size_t>(y * width + x)];
      // The byte order is blue, green, red, because the low byte of 0x00RRGGBB is blue.
      b.push_back(static_cast<uint8_t>(c));
      b.push_back(static_cast<uint8_t>(c >> 8));
      b.push_back(static_cast<uint8_t>(c >> 16));
    }
    for (int p = width * 3; p < row; ++p) b.push_back(0);
  }
  return b;
}

// ---- WMF

TWmfWriter& TWmfWriter::Placeable(int left, int top, int right, int bottom, int inch) {
  // Calling this again replaces any earlier placeable header instead of adding a second one.
  placeable_.clear();
  Put32(placeable_, 0x9AC6CDD7);
  Put16(placeable_, 0);
  for (int v : {left, top, right, bottom, inch}) Put16(placeable_, v);
  Put32(placeable_, 0);
  uint16_t sum = 0;
  // The checksum XORs the ten 16-bit words written so far, which are bytes 0 to 19: the key, the
  // zero word, the five box and unit words and the 32-bit zero.
  for (size_t i = 0; i < 20; i += 2) sum ^= static_cast<uint16_t>(placeable_[i] | (placeable_[i + 1] << 8));
  Put16(placeable_, sum);
  return *this;
}

TWmfWriter& TWmfWriter::Rec(uint16_t fn, std::initializer_list<int> words) {
  TBytes body;
  for (int w : words) Put16(body, w);
  return Raw(fn, body);
}

TWmfWriter& TWmfWriter::Raw(uint16_t fn, const TBytes& body, int64_t sizeWords) {
  TBytes padded = body;
  // Bodies are padded to whole words because the size field counts 16-bit words.
  if (padded.size() % 2 != 0) padded.push_back(0);
  // By default the size is 3 words for the 32-bit size and the 16-bit function, plus the body
  // words. A two-word body therefore gives 5.
  const uint32_t words = sizeWords >= 0 ? static_cast<uint32_t>(sizeWords) : static_cast<uint32_t>(3 + padded.size() / 2);
  Put32(records_, words);
  Put16(records_, fn);
  records_.insert(records_.end(), padded.begin(), padded.end());
  return *this;
}

// Five 16-bit fields, starting with the height, are followed by eight zero bytes and the
// NUL-terminated face. Raw pads the result if the total is odd.
TWmfWriter& TWmfWriter::CreateFont(int height, const std::string& face) {
  TBytes b;
  for (int v : {height, 0, 0, 0, 400}) Put16(b, v);
  for (int i = 0; i < 8; ++i) b.push_back(0);
  for (char c : face) b.push_back(static_cast<uint8_t>(c));
  b.push_back(0);
  return Raw(0x02FB, b);
}

TWmfWriter& TWmfWriter::Polygon(const std::vector<int>& xy) {
  TBytes b;
  Put16(b, static_cast<int>(xy.size() / 2));
  for (int v : xy) Put16(b, v);
  return Raw(0x0324, b);
}

TWmfWriter& TWmfWriter::PolyPolygon(const std::vector<std::vector<int>>& polys) {
  TBytes b;
  // The polygon count comes first, then each polygon's point count, then all the points polygon
  // after polygon.
  Put16(b, static_cast<int>(polys.size()));
  for (const auto& p : polys) Put16(b, static_cast<int>(p.size() / 2));
  for (const auto& p : polys)
    for (int v : p) Put16(b, v);
  return Raw(0x0538, b);
}

TWmfWriter& TWmfWriter::TextOut(int x, int y, const std::string& s) {
  TBytes b;
  // The length is written first, then the string padded to an even length, then y before x.
  Put16(b, static_cast<int>(s.size()));
  for (char c : s) b.push_back(static_cast<uint8_t>(c));
  if (s.size() % 2 != 0) b.push_back(0);
  Put16(b, y);
  Put16(b, x);
  return Raw(0x0521, b);
}

TWmfWriter& TWmfWriter::StretchDib(int x, int y, int w, int h, int srcW, int srcH, const TBytes& dib) {
  TBytes b;
  // The raster operation and a colour-usage word come first. The coordinates follow in reverse
  // order, source height first and destination x last, and the packed DIB comes after them.
  Put32(b, 0x00CC0020);
  Put16(b, 0);  // RGB colours
  for (int v : {srcH, srcW, 0, 0, h, w, y, x}) Put16(b, v);
  b.insert(b.end(), dib.begin(), dib.end());
  return Raw(0x0F43, b);
}

TBytes TWmfWriter::Bytes(int objects, bool eof) const {
  // Copies are used so that repeated calls to Bytes never add a second end record to records_.
  TBytes out = placeable_;
  TBytes recs = records_;
  if (eof) {
    Put32(recs, 3);
    Put16(recs, 0);
  }
  Put16(out, 2);
  Put16(out, 9);
  Put16(out, 0x0300);
  // The size in words counts the 9-word header and the records, but not the placeable header that
  // opens out.
  Put32(out, static_cast<uint32_t>(9 + recs.size() / 2));
  Put16(out, objects);
  Put32(out, 0);
  Put16(out, 0);
  out.insert(out.end(), recs.begin(), recs.end());
  return out;
}

// ---- EMF

TEmfWriter::TEmfWriter(int frameW, int frameH, int devicePx, int deviceMm)
    : frameW_(frameW), frameH_(frameH), devicePx_(devicePx), deviceMm_(deviceMm) {}

TEmfWriter& TEmfWriter::Rec(uint32_t type, std::initializer_list<uint32_t> values) {
  TBytes body;
  for (uint32_t v : values) Put32(body, v);
  return Raw(type, body);
}

TEmfWriter& TEmfWriter::Raw(uint32_t type, const TBytes& body, int64_t sizeBytes) {
  TBytes padded = body;
  while (padded.size() % 4 != 0) padded.push_back(0);
  Put32(records_, type);
  Put32(records_, sizeBytes >= 0 ? static_cast<uint32_t>(sizeBytes) : static_cast<uint32_t>(8 + padded.size()));
  records_.insert(records_.end(), padded.begin(), padded.end());
  // count_ feeds the header's record count in Bytes.
  ++count_;
  return *this;
}

TEmfWriter& TEmfWriter::Polygon16(const std::vector<int>& xy) {
  TBytes b;
  for (int i = 0; i < 4; ++i) Put32(b, 0);  // bounds
  Put32(b, static_cast<uint32_t>(xy.size() / 2));
  for (int v : xy) Put16(b, v);
  return Raw(86, b);
}

TEmfWriter& TEmfWriter::CreateFont(int ih, int height, const std::string& face) {
  TBytes b;
  Put32(b, static_cast<uint32_t>(ih));
  for (uint32_t v : {uint32_t(height), 0u, 0u, 0u, 400u}) Put32(b, v);
  for (int i = 0; i < 8; ++i) b.push_back(0);
  // The face is written as exactly 32 UTF-16 units, each char widened to a unit. Longer faces are
  // cut off and shorter ones are zero-filled.
  for (size_t i = 0; i < 32; ++i) Put16(b, i < face.size() ? face[i] : 0);
  return Raw(82, b);
}

TEmfWriter& TEmfWriter::TextOutW(int x, int y, const std::string& ascii) {
  TBytes b;
  for (int i = 0; i < 4; ++i) Put32(b, 0);         // bounds
  Put32(b, 1);                                      // graphics mode
  Put32(b, 0);                                      // scales
  Put32(b, 0);
  Put32(b, static_cast<uint32_t>(x));               // reference point
  Put32(b, static_cast<uint32_t>(y));
  Put32(b, static_cast<uint32_t>(ascii.size()));
  // 76 is 8 bytes of type and size plus the 68 bytes written before the characters: 16 + 4 + 8 + 8
  // + 4 + 4 + 4 + 16 + 4.
  Put32(b, 76);                                     // string offset from the record start
  Put32(b, 0);                                      // options
  for (int i = 0; i < 4; ++i) Put32(b, 0);          // rectangle
  Put32(b, 0);                                      // no spacing array
  for (char c : ascii) Put16(b, c);
  return Raw(84, b);
}

TEmfWriter& TEmfWriter::StretchDiBits(int x, int y, int w, int h, int srcW, int srcH, const TBytes& dib) {
  TBytes b;
  for (int i = 0; i < 4; ++i) Put32(b, 0);  // bounds
  for (int v : {x, y, 0, 0, srcW, srcH}) Put32(b, static_cast<uint32_t>(v));
  // 80 is 8 bytes of type and size plus 72 fixed bytes: 16 of bounds, 24 for the six values and 32
  // for these eight fields. The bits then start at 80 + 40 = 120. This assumes dib has a 40-byte
  // header and no colour table, as Dib24 produces.
  Put32(b, 80);  // bitmap header right after the fixed part
  Put32(b, 40);
  Put32(b, 120);
  Put32(b, static_cast<uint32_t>(dib.size() - 40));
  Put32(b, 0);
  Put32(b, 0x00CC0020);
  Put32(b, static_cast<uint32_t>(w));
  Put32(b, static_cast<uint32_t>(h));
  b.insert(b.end(), dib.begin(), dib.end());
  return Raw(81, b);
}

TBytes TEmfWriter::Bytes(int handles, bool eof) const {
  TBytes recs = records_;
  // The extra 1 counts the header record itself.
  int count = count_ + 1;
  if (eof) {
    // The end record is 20 bytes: its type and size, then three more 32-bit fields.
    Put32(recs, 14);
    Put32(recs, 20);
    Put32(recs, 0);
    Put32(recs, 16);
    Put32(recs, 20);
    ++count;
  }
  TBytes out;
  Put32(out, 1);
  Put32(out, 88);
  for (int v : {0, 0, 0, 0}) Put32(out, static_cast<uint32_t>(v));                 // bounds
  for (int v : {0, 0, frameW_, frameH_}) Put32(out, static_cast<uint32_t>(v));    // frame
  Put32(out, 0x464D4520);
  Put32(out, 0x10000);
  // The total file size is the 88-byte header plus all the records.
  Put32(out, static_cast<uint32_t>(88 + recs.size()));
  Put32(out, static_cast<uint32_t>(count));
  Put16(out, handles);
  Put16(out, 0);
  for (int i = 0; i < 3; ++i) Put32(out, 0);  // description, palette
  // The reference device size is given in pixels, then millimetres, with the same value used
  // horizontally and vertically.
  for (int v : {devicePx_, devicePx_, deviceMm_, deviceMm_}) Put32(out, static_cast<uint32_t>(v));
  out.insert(out.end(), recs.begin(), recs.end());
  return out;
}
