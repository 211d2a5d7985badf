// A tiny test-only writer of WMF and EMF records, so tests build exactly the metafile they
// need (including broken ones) in memory.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using TBytes = std::vector<uint8_t>;

void Put16(TBytes& b, int v);
void Put32(TBytes& b, uint32_t v);
// A packed DIB: 40-byte header, 24 bits, rows given top-down as 0x00RRGGBB, stored bottom-up.
TBytes Dib24(int width, int height, const std::vector<uint32_t>& topDown);

class TWmfWriter {
 public:
  // Placeable header with the bounding box and units per inch (none: a plain WMF).
  TWmfWriter& Placeable(int left, int top, int right, int bottom, int inch);
  // A record with its 16-bit parameters in file order.
  TWmfWriter& Rec(uint16_t fn, std::initializer_list<int> words);
  // A record with a raw body; sizeWords overrides the size field when not negative.
  TWmfWriter& Raw(uint16_t fn, const TBytes& body, int64_t sizeWords = -1);

  TWmfWriter& SetWindowOrg(int x, int y) { return Rec(0x020B, {y, x}); }
  TWmfWriter& SetWindowExt(int x, int y) { return Rec(0x020C, {y, x}); }
  TWmfWriter& SetMapMode(int m) { return Rec(0x0103, {m}); }
  TWmfWriter& SetPolyFillMode(int m) { return Rec(0x0106, {m}); }
  TWmfWriter& SetBkMode(int m) { return Rec(0x0102, {m}); }
  TWmfWriter& SetBkColor(uint32_t c) { return Rec(0x0201, {int(c & 0xFFFF), int(c >> 16)}); }
  TWmfWriter& SetTextColor(uint32_t c) { return Rec(0x0209, {int(c & 0xFFFF), int(c >> 16)}); }
  TWmfWriter& CreatePen(int style, int width, uint32_t c) { return Rec(0x02FA, {style, width, 0, int(c & 0xFFFF), int(c >> 16)}); }
  TWmfWriter& CreateBrush(int style, uint32_t c, int hatch) { return Rec(0x02FC, {style, int(c & 0xFFFF), int(c >> 16), hatch}); }
  TWmfWriter& CreateFont(int height, const std::string& face);
  TWmfWriter& Select(int index) { return Rec(0x012D, {index}); }
  TWmfWriter& Delete(int index) { return Rec(0x01F0, {index}); }
  TWmfWriter& SaveDC() { return Rec(0x001E, {}); }
  TWmfWriter& RestoreDC(int n) { return Rec(0x0127, {n}); }
  TWmfWriter& Rectangle(int l, int t, int r, int b) { return Rec(0x041B, {b, r, t, l}); }
  TWmfWriter& Ellipse(int l, int t, int r, int b) { return Rec(0x0418, {b, r, t, l}); }
  TWmfWriter& MoveTo(int x, int y) { return Rec(0x0214, {y, x}); }
  TWmfWriter& LineTo(int x, int y) { return Rec(0x0213, {y, x}); }
  TWmfWriter& Polygon(const std::vector<int>& xy);
  TWmfWriter& PolyPolygon(const std::vector<std::vector<int>>& polys);
  TWmfWriter& TextOut(int x, int y, const std::string& s);
  TWmfWriter& StretchDib(int x, int y, int w, int h, int srcW, int srcH, const TBytes& dib);

  // The file: placeable header, WMF header (objects in its table) and the records, then EOF.
  TBytes Bytes(int objects = 8, bool eof = true) const;

 private:
  TBytes placeable_;
  TBytes records_;
};

class TEmfWriter {
 public:
  // A picture frame of frameW x frameH hundredths of a millimetre over a reference device of
  // devicePx pixels per devicemm millimetres each way.
  TEmfWriter(int frameW, int frameH, int devicePx = 1000, int deviceMm = 254);
  // A record with 32-bit parameters after its type and size.
  TEmfWriter& Rec(uint32_t type, std::initializer_list<uint32_t> values);
  TEmfWriter& Raw(uint32_t type, const TBytes& body, int64_t sizeBytes = -1);

  TEmfWriter& CreateBrush(int ih, int style, uint32_t c, int hatch) { return Rec(39, {uint32_t(ih), uint32_t(style), c, uint32_t(hatch)}); }
  TEmfWriter& CreatePen(int ih, int style, int width, uint32_t c) { return Rec(38, {uint32_t(ih), uint32_t(style), uint32_t(width), 0, c}); }
  TEmfWriter& Select(uint32_t ih) { return Rec(37, {ih}); }
  TEmfWriter& Rectangle(int l, int t, int r, int b) { return Rec(43, {uint32_t(l), uint32_t(t), uint32_t(r), uint32_t(b)}); }
  TEmfWriter& SetPolyFillMode(int m) { return Rec(19, {uint32_t(m)}); }
  TEmfWriter& SetTextColor(uint32_t c) { return Rec(24, {c}); }
  TEmfWriter& SetBkMode(int m) { return Rec(18, {uint32_t(m)}); }
  TEmfWriter& Polygon16(const std::vector<int>& xy);
  TEmfWriter& CreateFont(int ih, int height, const std::string& face);
  TEmfWriter& TextOutW(int x, int y, const std::string& ascii);
  TEmfWriter& StretchDiBits(int x, int y, int w, int h, int srcW, int srcH, const TBytes& dib);

  TBytes Bytes(int handles = 8, bool eof = true) const;

 private:
  int frameW_, frameH_, devicePx_, deviceMm_;
  TBytes records_;
  int count_ = 0;
};
