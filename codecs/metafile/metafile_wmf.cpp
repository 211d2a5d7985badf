// Windows metafile records (16-bit coordinates; parameters stored in reverse order).
#include <string>
#include <vector>

#include "codecs/metafile/metafile_dc.h"
#include "codecs/metafile/metafile_frame.h"
#include "codecs/metafile/metafile_play.h"
#include "codecs/metafile/metafile_record.h"
#include "io/codec_types.h"

namespace {

// Function numbers as stored at offset 4 of each record. Dib uses the high byte as a parameter
// count to tell records with a bitmap from records without one.
enum : uint16_t {
  kEof = 0x0000, kSaveDC = 0x001E, kSetBkMode = 0x0102, kSetMapMode = 0x0103, kSetPolyFillMode = 0x0106,
  kRestoreDC = 0x0127, kSelectObject = 0x012D, kSetTextAlign = 0x012E, kDeleteObject = 0x01F0,
  kSetBkColor = 0x0201, kSetTextColor = 0x0209, kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C,
  kSetViewportOrg = 0x020D, kSetViewportExt = 0x020E, kOffsetWindowOrg = 0x020F, kOffsetViewportOrg = 0x0211,
  kLineTo = 0x0213, kMoveTo = 0x0214, kCreatePen = 0x02FA, kCreateFont = 0x02FB, kCreateBrush = 0x02FC,
  kPolygon = 0x0324, kPolyline = 0x0325, kScaleWindowExt = 0x0410, kScaleViewportExt = 0x0412,
  kIntersectClipRect = 0x0416, kEllipse = 0x0418, kRectangle = 0x041B, kSetPixel = 0x041F, kTextOut = 0x0521,
  kPolyPolygon = 0x0538, kRoundRect = 0x061C, kPatBlt = 0x061D, kArc = 0x0817, kPie = 0x081A, kChord = 0x0830,
  kDibBitBlt = 0x0940, kExtTextOut = 0x0A32, kDibStretchBlt = 0x0B41, kStretchDib = 0x0F43, kSetDibToDev = 0x0D33,
  kExcludeClipRect = 0x0415, kOffsetClipRgn = 0x0220,
  // Records that create an object we do not draw with still take a slot in the table.
  kCreatePalette = 0x00F7, kCreatePatternBrush = 0x01F9, kDibCreatePatternBrush = 0x0142, kCreateRegion = 0x06FF,
};

// Turns one record at a time into calls on the DC. text_ and dx_ are kept across records and
// cleared before each use.
class TWmfPlayer {
 public:
  TWmfPlayer(TMetafileDC& dc) : dc_(dc) {}
  // False when the record's fields or counts run past its size.
  bool Play(uint16_t fn, const TMfRecord& r);

 private:
  bool Points(const TMfRecord& r, size_t at, uint32_t count);
  bool Text(const TMfRecord& r);
  bool ExtText(const TMfRecord& r);
  bool Dib(uint16_t fn, const TMfRecord& r);

  TMetafileDC& dc_;
  std::u16string text_;
  std::vector<double> dx_;
};

// The whole list is checked before anything is written. Then count x,y pairs go into the DC's
// point buffer, ready for the Polygon, Polyline or PolyPolygon call that follows. A count of 0
// gives an empty list.
bool TWmfPlayer::Points(const TMfRecord& r, size_t at, uint32_t count) {
  if (!r.Has(at, uint64_t{count} * 4)) return false;
  double* p = dc_.Points(count);
  for (uint32_t i = 0; i < count; ++i) {
    p[2 * size_t{i}] = r.I16(at + 4 * size_t{i});
    p[2 * size_t{i} + 1] = r.I16(at + 4 * size_t{i} + 2);
  }
  return true;
}

// The length is at offset 6, then the string padded to an even byte count, then y and x. For
// example, n = 5 pads to 6, which puts y at offset 14 and x at offset 16.
bool TWmfPlayer::Text(const TMfRecord& r) {
  const uint16_t n = r.U16(6);
  const size_t padded = (size_t{n} + 1) & ~size_t{1};
  // Both the padded string and the two coordinates after it must lie inside the record.
  if (!r.Has(8, padded + 4)) return false;
  text_.clear();
  AppendLatin1(r.Data() + 8, n, text_);
  dc_.TextOut(r.I16(8 + padded + 2), r.I16(8 + padded), text_, 0, nullptr, nullptr);
  return true;
}

bool TWmfPlayer::ExtText(const TMfRecord& r) {
  // The rectangle that follows the options is present only when the opaque or clipped bit is set.
  // It then moves the string 8 bytes further on.
  const double y = r.I16(6), x = r.I16(8);
  const uint16_t n = r.U16(10), options = r.U16(12);
  size_t at = 14;
  double rect[4];
  const bool hasRect = (options & (kEtoOpaque | kEtoClipped)) != 0;
  if (hasRect) {
    for (int i = 0; i < 4; ++i) rect[i] = r.I16(at + 2 * i);
    at += 8;
  }
  // One check rejects the record if any earlier read ran past its end, before the string is taken.
  if (!r.Ok() || !r.Has(at, n)) return false;
  text_.clear();
  AppendLatin1(r.Data() + at, n, text_);
  // Advances follow the string (padded to a word) when the record has room for them.
  const size_t dxAt = at + ((size_t{n} + 1) & ~size_t{1});
  dx_.clear();
  // Advances need n words after the padded string. With fewer, the DC gets no advances and the
  // text is drawn without them.
  if (r.Size() >= dxAt + 2 * size_t{n})
    for (size_t i = 0; i < n && i < text_.size(); ++i) dx_.push_back(r.I16(dxAt + 2 * i));
  // Advances are passed on only when there is one for each character.
  dc_.TextOut(x, y, text_, options, hasRect ? rect : nullptr, !dx_.empty() && dx_.size() == text_.size() ? &dx_ : nullptr);
  return true;
}

// A blit record without a bitmap is one word longer than its function's parameter count says
// a bitmap-less record is (its reserved word); the classic test is size == (fn >> 8) + 3.
bool TWmfPlayer::Dib(uint16_t fn, const TMfRecord& r) {
  TMfBlit b;
  // The raster operation is a 32-bit field. SetDibToDev has none, so it is replaced below by a
  // fixed value.
  b.Rop = r.U32(6);
  size_t at = 10;
  // For example, a DibBitBlt (0x0940) without a bitmap is 9 + 3 = 12 words, and any other size
  // means a bitmap follows. StretchDib and SetDibToDev always carry one.
  const bool withBitmap = fn == kStretchDib || fn == kSetDibToDev || r.Size() / 2 != size_t{(fn >> 8) + 3u};
  if (fn == kSetDibToDev) {
    // Colour usage, scan count, start scan, then the source and destination.
    b.Rop = 0x00CC0020;
    at = 12;
    // Parameters are reversed, so source y comes before x and height comes before width.
    b.Sy = r.I16(at);
    b.Sx = r.I16(at + 2);
    b.Sh = r.I16(at + 4);
    b.Sw = r.I16(at + 6);
    b.Dy = r.I16(at + 8);
    b.Dx = r.I16(at + 10);
    // SetDibToDev does not stretch: the destination size equals the source size.
    b.Dw = b.Sw;
    b.Dh = b.Sh;
    at += 12;
  } else {
    if (fn == kStretchDib) at += 2;  // colour usage
    if (fn == kDibBitBlt) {
      b.Sy = r.I16(at);
      b.Sx = r.I16(at + 2);
      at += 4;
    } else {
      b.Sh = r.I16(at);
      b.Sw = r.I16(at + 2);
      b.Sy = r.I16(at + 4);
      b.Sx = r.I16(at + 6);
      at += 8;
    }
    if (!withBitmap) at += 2;  // the reserved word
    b.Dh = r.I16(at);
    b.Dw = r.I16(at + 2);
    b.Dy = r.I16(at + 4);
    b.Dx = r.I16(at + 6);
    at += 8;
    // BitBlt stores no source size, so it copies an area the size of the destination.
    if (fn == kDibBitBlt) {
      b.Sw = static_cast<int>(b.Dw);
      b.Sh = static_cast<int>(b.Dh);
    }
  }
  // Only the two DIB records count source rows from the bottom.
  b.FromBottom = fn == kStretchDib || fn == kSetDibToDev;
  // This single check covers every parameter read above, before the bitmap is handed over.
  if (!r.Ok()) return false;
  TMfDib dib;
  // The DIB header and bits take the rest of the record. When there is no bitmap, or nothing
  // follows the parameters, the TMfDib stays default and Blit gets only the geometry.
  if (withBitmap && r.Size() > at) {
    dib.Info = r.Data() + at;
    dib.InfoBytes = r.Size() - at;
    // The colour usage field is at offset 10 for StretchDib and offset 6 for SetDibToDev. A value
    // of 1 marks the colour table as palette indices.
    dib.PaletteIndices = (fn == kStretchDib || fn == kSetDibToDev) && r.U16(fn == kStretchDib ? 10 : 6) == 1;
  }
  return dc_.Blit(dib, b);
}

// A META_CREATEPATTERNBRUSH bitmap (a device-dependent BITMAP16): one-bit patterns are read,
// deeper ones come out as an even grey.
std::shared_ptr<const TVImage> Bitmap16(const TMfRecord& r) {
  // Width, height and row bytes are at offsets 8, 10 and 12, and bits per pixel at offset 15. The
  // pattern bits are read from offset 34.
  const int w = r.I16(8), h = r.I16(10), rowBytes = r.I16(12), bpp = r.U8(15);
  const size_t bits = 6 + 10 + 18;
  // Only 1-bit patterns of at most 256x256, with rows wide enough for w bits, are decoded.
  // Anything else returns null.
  if (!r.Ok() || bpp != 1 || w <= 0 || h <= 0 || w > 256 || h > 256 || rowBytes < (w + 7) / 8) return nullptr;
  // For example, w 8, h 8 and rowBytes 2 need 16 bytes starting at offset 34.
  if (!r.Has(bits, uint64_t(rowBytes) * uint64_t(h))) return nullptr;
  auto img = std::make_shared<TVImage>();
  img->Width = w;
  img->Height = h;
  img->Pixels.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t v = r.U8(bits + size_t(y) * size_t(rowBytes) + size_t(x >> 3));
      // Bits are read most significant first within each byte. A set bit gives 0xFFFFFFFF and a
      // clear bit gives 0xFF000000.
      img->Pixels[size_t(y) * size_t(w) + size_t(x)] = (v >> (7 - (x & 7))) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
    }
  return img;
}

// For the simple records the DC call is made first. The r.Ok() at the end then reports whether any
// field lay past the record, and PlayWmf retries with a longer view.
bool TWmfPlayer::Play(uint16_t fn, const TMfRecord& r) {
  switch (fn) {
    case kSaveDC: dc_.SaveDC(); break;
    case kRestoreDC: dc_.RestoreDC(r.I16(6)); break;
    case kSetBkMode: dc_.SetBkMode(r.U16(6)); break;
    case kSetMapMode: dc_.SetMapMode(r.U16(6)); break;
    case kSetPolyFillMode: dc_.SetPolyFillMode(r.U16(6)); break;
    case kSetTextAlign: dc_.SetTextAlign(r.U16(6)); break;
    case kSetBkColor: dc_.SetBkColor(r.U32(6)); break;
    case kSetTextColor: dc_.SetTextColor(r.U32(6)); break;
    // Coordinates are reversed: x is at offset 8 and y at offset 6.
    case kSetWindowOrg: dc_.SetWindowOrg(r.I16(8), r.I16(6)); break;
    case kSetWindowExt: dc_.SetWindowExt(r.I16(8), r.I16(6)); break;
    case kSetViewportOrg: dc_.SetViewportOrg(r.I16(8), r.I16(6)); break;
    case kSetViewportExt: dc_.SetViewportExt(r.I16(8), r.I16(6)); break;
    case kOffsetWindowOrg: dc_.OffsetWindowOrg(r.I16(8), r.I16(6)); break;
    case kOffsetViewportOrg: dc_.OffsetViewportOrg(r.I16(8), r.I16(6)); break;
    case kScaleWindowExt: dc_.ScaleWindowExt(r.I16(12), r.I16(10), r.I16(8), r.I16(6)); break;
    case kScaleViewportExt: dc_.ScaleViewportExt(r.I16(12), r.I16(10), r.I16(8), r.I16(6)); break;
    case kIntersectClipRect: dc_.IntersectClip(r.I16(12), r.I16(10), r.I16(8), r.I16(6)); break;
    case kExcludeClipRect: dc_.ExcludeClip(r.I16(12), r.I16(10), r.I16(8), r.I16(6)); break;
    case kOffsetClipRgn: dc_.OffsetClip(r.I16(8), r.I16(6)); break;
    case kSelectObject: dc_.SelectObject(r.U16(6)); break;
    case kDeleteObject: dc_.DeleteObject(r.U16(6)); break;
    case kCreatePen: {
      TMfObject o;
      o.Kind = okPen;
      // Style is at offset 6, width at 8 and colour at 12; the word at 10 is not read. The object
      // is added only when every field lay inside the record.
      o.Pen = TMfPen{r.U16(6), double(r.I16(8)), r.U32(12), {}};
      if (r.Ok()) dc_.AddObject(o);
      break;
    }
    case kCreateBrush: {
      TMfObject o;
      o.Kind = okBrush;
      o.Brush = TMfBrush{r.U16(6), r.U32(8), r.U16(12), nullptr};
      if (r.Ok()) dc_.AddObject(o);
      break;
    }
    case kCreateFont: {
      TMfObject o;
      o.Kind = okFont;
      o.Font.Height = r.I16(6);
      o.Font.Width = r.I16(8);
      o.Font.Escapement = r.I16(10);
      o.Font.Weight = r.I16(14);
      o.Font.Italic = r.U8(16) != 0;
      o.Font.Underline = r.U8(17) != 0;
      o.Font.StrikeOut = r.U8(18) != 0;
      // The face name is optional and ends at its zero byte or the record's end.
      for (size_t i = 0; i < 32 && 24 + i < r.Size(); ++i) {
        const uint8_t c = r.Data()[24 + i];
        if (c == 0) break;
        o.Font.Face.push_back(static_cast<char>(c < 0x80 ? c : '?'));
      }
      if (r.Ok()) dc_.AddObject(o);
      break;
    }
    case kDibCreatePatternBrush:
    case kCreatePatternBrush: {
      // A pattern this player cannot show (a deep device bitmap) is grey; one whose DIB
      // headers do not hold up fails the record.
      TMfObject o;
      o.Kind = okBrush;
      o.Brush.Style = kBsDibPattern;
      if (fn == kCreatePatternBrush) {
        o.Brush.Pattern = Bitmap16(r);
      } else if (r.Size() > 10) {
        TMfDib dib;
        dib.Info = r.Data() + 10;
        dib.InfoBytes = r.Size() - 10;
        dib.PaletteIndices = r.U16(8) == 1;
        o.Brush.Pattern = dc_.PatternImage(dib);
        // A DIB pattern the DC cannot build fails the record. A DibCreatePatternBrush of 10 bytes
        // or fewer still adds a brush with no pattern.
        if (!o.Brush.Pattern) return false;
      }
      dc_.AddObject(o);
      break;
    }
    // These still take table slots, so later object indices match the metafile's own numbering.
    case kCreatePalette:
    case kCreateRegion: {
      TMfObject o;
      o.Kind = okOther;
      dc_.AddObject(o);
      break;
    }
    case kMoveTo: dc_.MoveTo(r.I16(8), r.I16(6)); break;
    case kLineTo:
      // Unlike MoveTo, the coordinates are checked before drawing, so a short record draws no
      // line.
      if (!r.Has(6, 4)) return false;
      dc_.LineTo(r.I16(8), r.I16(6));
      break;
    case kPolygon:
    case kPolyline: {
      const uint16_t n = r.U16(6);
      if (!r.Ok() || !Points(r, 8, n)) return false;
      if (fn == kPolygon) {
        dc_.Polygon(n);
      } else {
        dc_.Polyline(n);
      }
      break;
    }
    case kPolyPolygon: {
      const uint16_t polys = r.U16(6);
      // The count list is checked first. The point total is summed in 64 bits, so the byte check
      // cannot overflow. For example, 3 polygons of 4, 5 and 6 points need 60 bytes after the
      // counts, starting at offset 14.
      if (!r.Ok() || !r.Has(8, uint64_t{polys} * 2)) return false;
      std::vector<int>& counts = dc_.Counts();
      counts.resize(polys);
      uint64_t total = 0;
      for (uint16_t i = 0; i < polys; ++i) total += counts[i] = r.U16(8 + 2 * i);
      if (!r.Has(8 + size_t{polys} * 2, total * 4)) return false;
      if (!Points(r, 8 + size_t{polys} * 2, static_cast<uint32_t>(total))) return false;
      dc_.PolyPolygon(polys);
      break;
    }
    case kRectangle:
    case kEllipse: {
      // Stored last first: bottom, right, top, left.
      const double b = r.I16(6), rt = r.I16(8), t = r.I16(10), l = r.I16(12);
      if (!r.Ok()) return false;
      if (fn == kRectangle) {
        dc_.Rectangle(l, t, rt, b);
      } else {
        dc_.Ellipse(l, t, rt, b);
      }
      break;
    }
    case kRoundRect: {
      // The corner height and width come first, followed by the box in reverse order.
      const double h = r.I16(6), w = r.I16(8), b = r.I16(10), rt = r.I16(12), t = r.I16(14), l = r.I16(16);
      if (!r.Ok()) return false;
      dc_.RoundRect(l, t, rt, b, w, h);
      break;
    }
    case kArc:
    case kPie:
    case kChord: {
      const double ye = r.I16(6), xe = r.I16(8), ys = r.I16(10), xs = r.I16(12);
      const double b = r.I16(14), rt = r.I16(16), t = r.I16(18), l = r.I16(20);
      if (!r.Ok()) return false;
      // The DC takes the kind as 0 for an arc, 1 for a pie and 2 for a chord.
      dc_.Arc(fn == kArc ? 0 : fn == kPie ? 1 : 2, l, t, rt, b, xs, ys, xe, ye);
      break;
    }
    case kSetPixel: {
      const uint32_t c = r.U32(6);
      // The colour comes first at offset 6, then y and x.
      const double y = r.I16(10), x = r.I16(12);
      if (!r.Ok()) return false;
      dc_.SetPixel(x, y, c);
      break;
    }
    case kPatBlt: {
      const uint32_t rop = r.U32(6);
      const double h = r.I16(10), w = r.I16(12), y = r.I16(14), x = r.I16(16);
      if (!r.Ok()) return false;
      dc_.PatBlt(x, y, w, h, rop);
      break;
    }
    case kTextOut: return Text(r);
    case kExtTextOut: return ExtText(r);
    case kDibBitBlt:
    case kDibStretchBlt:
    case kStretchDib:
    case kSetDibToDev: return Dib(fn, r);
    default: break;  // records this player does not draw
  }
  return r.Ok();
}

}  // namespace

// Walks the records that follow the headers. Each record's size at offset 0 is in 16-bit words and
// its function is at offset 4. Any record that fails stops playback and sets Aborting.
void PlayWmf(const uint8_t* data, size_t size, const TMetafileFrame& frame, TMetafileDC& dc, TProgressRec& progress) {
  TWmfPlayer player(dc);
  TPlayProgress report(progress, size);
  size_t pos = frame.FirstRecord;
  while (pos < size) {
    if (size - pos < 6) return SetAborting(progress, "metafile record cut short");
    const TMfRecord head(data + pos, size - pos);
    const uint64_t bytes = uint64_t{head.U32(0)} * 2;
    const uint16_t fn = head.U16(4);
    if (bytes < 6) return SetAborting(progress, "metafile record with a bad size");
    if (bytes > size - pos) return SetAborting(progress, "metafile record runs past the end");
    // An end record stops playback with no message, and any bytes after it are ignored.
    if (fn == kEof) return;
    // A record shorter than its fields is read on into the file, as other players do; only
    // fields beyond the file's end fail it.
    if (!player.Play(fn, TMfRecord(data + pos, static_cast<size_t>(bytes))) &&
        !player.Play(fn, TMfRecord(data + pos, size - pos)))
      return SetAborting(progress, "metafile record shorter than its fields");
    pos += static_cast<size_t>(bytes);
    // Progress is reported by the byte offset reached, so it ends near 100 only when the records
    // fill the data.
    report.At(pos);
    // The caller's work budget is checked after each record, so a small file cannot keep the
    // player drawing without limit.
    if (dc.Exhausted()) return SetAborting(progress, "metafile asks for more drawing than its size justifies");
    // Stops as soon as Aborting is set, whether by the progress callback or by an earlier step.
    if (Aborted(progress)) return;
  }
}
