// Metafile headers: the placeable and plain WMF headers and the EMF header record.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "codecs/metafile/metafile_frame.h"
#include "codecs/metafile/metafile_record.h"
#include "platform/system_info.h"

namespace {

// The placeable header starts with this 32-bit key; its 22 bytes come before the 18-byte plain
// header.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableSize = 22;
constexpr size_t kWmfHeaderSize = 18;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
// The smallest EMF header this code reads: its fields run up to the reference device's millimetre
// height at offset 84, plus that field's four bytes.
constexpr size_t kEmfHeaderMin = 88;
// WMF function numbers of the two window records that are scanned for when there is no placeable
// bounding box.
constexpr uint16_t kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C;

// Pixels of a length given in units of which perInch make an inch, rounded.
int PixelsOf(double length, double perInch, int dpi) {
  // The sign is dropped, so a flipped frame still gives a positive size. For example, 2540 units
  // at 2540 per inch and 96 dpi give 96 pixels.
  const double px = std::fabs(length) * dpi / perInch;
  // Lengths of ten million pixels or more are clamped, so the cast to int cannot overflow.
  return px >= 1e7 ? 10000000 : static_cast<int>(std::lround(px));
}

// Accepts type 1 or 2, a header size of 9 words and version 0x0100 or 0x0300. Input shorter than
// 18 bytes fails before any field is read.
bool PlainWmfHeaderOk(const uint8_t* p, size_t size) {
  if (size < kWmfHeaderSize) return false;
  const TMfRecord h(p, kWmfHeaderSize);
  const uint16_t type = h.U16(0), words = h.U16(2), version = h.U16(4);
  return (type == 1 || type == 2) && words == 9 && (version == 0x0100 || version == 0x0300);
}

// The box around the drawing's coordinates, for a plain WMF that sets no window: the
// records that carry their points as (y, x) pairs or point lists.
bool DrawingBounds(const uint8_t* data, size_t size, size_t pos, TMetafileFrame& frame) {
  // The box starts inverted, so the first point sets both ends. If no point is added, it stays
  // inverted and the final check fails.
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  auto add = [&](double x, double y) {
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  };
  // Record sizes are in 16-bit words. A size under the 6-byte head, a size past the data, or a
  // zero function ends the walk.
  while (pos + 6 <= size) {
    const TMfRecord r(data + pos, size - pos);
    const uint64_t bytes = uint64_t{r.U32(0)} * 2;
    const uint16_t fn = r.U16(4);
    if (bytes < 6 || bytes > size - pos || fn == 0) break;
    const TMfRecord rec(data + pos, static_cast<size_t>(bytes));
    switch (fn) {
      case 0x0213:  // LineTo
      case 0x0214:  // MoveTo
        // Parameters are stored last first, so y at offset 6 comes before x at offset 8.
        add(rec.I16(8), rec.I16(6));
        break;
      case 0x041B:  // Rectangle
      case 0x0418:  // Ellipse
        // Right and bottom are at 6 and 8, left and top at 10 and 12, and both corners are added.
        add(rec.I16(12), rec.I16(10));
        add(rec.I16(8), rec.I16(6));
        break;
      case 0x061C:  // RoundRect
        // Offsets 6 and 8 hold the corner size, so the box's corners start at offset 10.
        add(rec.I16(16), rec.I16(14));
        add(rec.I16(12), rec.I16(10));
        break;
      case 0x0324:  // Polygon
      case 0x0325: {  // Polyline
        const uint16_t n = rec.U16(6);
        // Point lists hold x,y pairs in order, unlike the reversed scalar parameters. The loop
        // stops at the first point that runs past the record.
        for (size_t i = 0; i < n && rec.Has(8 + 4 * i, 4); ++i) add(rec.I16(8 + 4 * i), rec.I16(10 + 4 * i));
        break;
      }
      default: break;
    }
    pos += static_cast<size_t>(bytes);
  }
  // A lone point, or points all on one horizontal or vertical line, give a zero extent and fail. A
  // metafile whose only drawing is a MoveTo is one example.
  if (x1 <= x0 || y1 <= y0) return false;
  frame.Left = x0;
  frame.Top = y0;
  frame.Width = x1 - x0;
  frame.Height = y1 - y0;
  return true;
}

}  // namespace

bool LooksLikeWmf(const uint8_t* data, size_t size) {
  if (size >= 4 && TMfRecord(data, size).U32(0) == kPlaceableKey) return true;
  return PlainWmfHeaderOk(data, size);
}

bool LooksLikeEmf(const uint8_t* data, size_t size) {
  const TMfRecord r(data, size);
  return size >= kEmfHeaderMin && r.U32(0) == 1 && r.U32(40) == kEmfSignature;
}

bool ParseWmfHeader(const uint8_t* data, size_t size, TMetafileFrame& frame, const char*& why) {
  frame = TMetafileFrame{};
  const TMfRecord all(data, size);
  size_t at = 0;
  bool placeable = false;
  double inch = DefaultDpiX;
  if (size >= 4 && all.U32(0) == kPlaceableKey) {
    if (size < kPlaceableSize) {
      why = "placeable header cut short";
      return false;
    }
    placeable = true;
    frame.Left = all.I16(6);
    frame.Top = all.I16(8);
    // The right and bottom edges become extents. Computing in double lets the difference of two
    // int16 values go beyond the int16 range.
    frame.Width = double(all.I16(10)) - frame.Left;
    frame.Height = double(all.I16(12)) - frame.Top;
    // Units per inch from offset 14 take the place of the screen DPI for the size and metric
    // mapping.
    inch = all.U16(14);
    if (inch == 0) {
      why = "placeable header without units per inch";
      return false;
    }
    at = kPlaceableSize;
  }
  // Any placeable header was checked to be at least 22 bytes, so size - at cannot underflow here.
  if (!PlainWmfHeaderOk(data + at, size - at)) {
    why = "not a Windows metafile header";
    return false;
  }
  frame.Objects = all.U16(at + 10);
  frame.FirstRecord = at + kWmfHeaderSize;
  if (!placeable) {
    // Without a bounding box the first window the metafile sets is its picture.
    bool haveExt = false;
    size_t pos = frame.FirstRecord;
    // Origin records are kept as they are seen. The scan stops at the first nonzero extent, so a
    // later window cannot replace it.
    while (!haveExt && pos + 6 <= size) {
      const TMfRecord r(data + pos, size - pos);
      const uint64_t bytes = uint64_t{r.U32(0)} * 2;
      const uint16_t fn = r.U16(4);
      if (bytes < 6 || bytes > size - pos || fn == 0) break;
      // The y parameter sits at offset 6, before x at offset 8, as in every WMF record.
      if (fn == kSetWindowOrg && bytes >= 10) {
        frame.Top = r.I16(6);
        frame.Left = r.I16(8);
      } else if (fn == kSetWindowExt && bytes >= 10) {
        frame.Height = r.I16(6);
        frame.Width = r.I16(8);
        haveExt = frame.Width != 0 && frame.Height != 0;
      }
      pos += static_cast<size_t>(bytes);
    }
    // Neither a bounding box nor a window: the drawing itself gives the picture's extent.
    if (!haveExt && !DrawingBounds(data, size, frame.FirstRecord, frame)) {
      why = "metafile sets no window, has no bounding box and draws nothing";
      return false;
    }
  }
  // Only a placeable box with equal corners gets here with a zero extent. Negative extents pass
  // and flip the picture.
  if (frame.Width == 0 || frame.Height == 0) {
    why = "empty bounding box";
    return false;
  }
  // For example, 1440 units per inch gives about 56.7 units per mm. Without a placeable header the
  // screen DPI is used.
  frame.UnitsPerMmX = frame.UnitsPerMmY = inch / 25.4;
  frame.NaturalWidth = PixelsOf(frame.Width, inch, DefaultDpiX);
  frame.NaturalHeight = PixelsOf(frame.Height, inch, DefaultDpiY);
  return true;
}

bool ParseEmfHeader(const uint8_t* data, size_t size, TMetafileFrame& frame, const char*& why) {
  frame = TMetafileFrame{};
  if (!LooksLikeEmf(data, size)) {
    why = "not an enhanced metafile header";
    return false;
  }
  const TMfRecord h(data, size);
  // The header record's own size, which is also the offset of the first record after it.
  const uint32_t headerBytes = h.U32(4);
  if (headerBytes < kEmfHeaderMin || headerBytes > size || headerBytes % 4 != 0) {
    why = "enhanced metafile header size out of range";
    return false;
  }
  frame.Enhanced = true;
  // The frame is in 0.01 mm. The right and bottom bounds become extents and must be positive, so
  // EMF frames never flip.
  frame.Left = h.I32(24);
  frame.Top = h.I32(28);
  frame.Width = double(h.I32(32)) - frame.Left;
  frame.Height = double(h.I32(36)) - frame.Top;
  if (frame.Width <= 0 || frame.Height <= 0) {
    why = "empty picture frame";
    return false;
  }
  // Only the low 16 bits of the count at offset 56 are read.
  frame.Objects = h.U16(56);
  // The reference device's size, in pixels at offsets 72 and 76 and in millimetres at 80 and 84.
  const int32_t devW = h.I32(72), devH = h.I32(76), mmW = h.I32(80), mmH = h.I32(84);
  // A reference device that gives no size is taken as a 96 DPI screen.
  frame.UnitsPerMmX = devW > 0 && mmW > 0 ? double(devW) / mmW : 96 / 25.4;
  frame.UnitsPerMmY = devH > 0 && mmH > 0 ? double(devH) / mmH : 96 / 25.4;
  // 2540 hundredths of a millimetre make an inch. For example, a frame 21000 wide at 96 dpi gives
  // 794 pixels.
  frame.NaturalWidth = PixelsOf(frame.Width, 2540, DefaultDpiX);
  frame.NaturalHeight = PixelsOf(frame.Height, 2540, DefaultDpiY);
  frame.FirstRecord = headerBytes;
  return true;
}
