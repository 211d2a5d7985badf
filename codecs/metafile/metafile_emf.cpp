// Enhanced metafile records: the record walk, and the records that change the state
// (mapping, world transform, attributes, objects, clipping, the path bracket).
#include <cstdint>

#include "codecs/metafile/metafile_dc.h"
#include "codecs/metafile/metafile_emf_player.h"
#include "codecs/metafile/metafile_frame.h"
#include "codecs/metafile/metafile_play.h"
#include "io/codec_types.h"

namespace emf {

namespace {

// An object index with this top bit set names a stock object: the bit is stripped and the rest
// goes to SelectStockObject instead of the record's own object table.
constexpr uint32_t kStockFlag = 0x80000000u;
// Dash entries of a user-styled pen kept at most (the record may hold more).
constexpr uint32_t kMaxDashes = 64;

// Reads six consecutive 32-bit floats from offset at. A read past the record is not reported here,
// so callers check r.Ok() before using the matrix.
void Xform(const TMfRecord& r, size_t at, double m[6]) {
  for (int i = 0; i < 6; ++i) m[i] = r.F32(at + 4 * size_t(i));
}

}  // namespace

// Reads region data of the declared byte count at off into rects_, four integers per rectangle.
// The data starts with a header whose size is at off and whose rectangle count is at off + 8;
// 16-byte rectangles follow the header. Example: headerSize 32 and count 2 need 64 bytes, so bytes
// must be at least 64.
bool TPlayer::Region(const TMfRecord& r, size_t off, uint64_t bytes) {
  // Cleared first, so any failure below leaves no rectangles from an earlier record.
  rects_.clear();
  // Data that fits the record but is shorter than a 32-byte header gives an empty list and still
  // succeeds; data running past the record fails.
  if (!r.Has(off, bytes) || bytes < 32) return r.Has(off, bytes);
  const uint32_t headerSize = r.U32(off), count = r.U32(off + 8);
  // The counts are widened to 64 bits so a huge count cannot wrap the product and slip past the
  // check against the record and the declared size.
  if (headerSize < 32 || !r.Has(off + headerSize, uint64_t{count} * 16) || headerSize + uint64_t{count} * 16 > bytes) return false;
  rects_.reserve(size_t{count} * 4);
  for (uint32_t i = 0; i < count; ++i)
    for (int k = 0; k < 4; ++k) rects_.push_back(r.I32(off + headerSize + size_t{i} * 16 + 4 * size_t(k)));
  return true;
}

// Applies the records that only change the DC's state and reports handled false for any other
// type, so Play can try the next group. Fields start at offset 8, after the record's type and
// size.
bool TPlayer::State(uint32_t type, const TMfRecord& r, bool& handled) {
  handled = true;
  switch (type) {
    case kSetWindowExt: dc_.SetWindowExt(r.I32(8), r.I32(12)); break;
    case kSetWindowOrg: dc_.SetWindowOrg(r.I32(8), r.I32(12)); break;
    case kSetViewportExt: dc_.SetViewportExt(r.I32(8), r.I32(12)); break;
    case kSetViewportOrg: dc_.SetViewportOrg(r.I32(8), r.I32(12)); break;
    case kScaleViewportExt: dc_.ScaleViewportExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
    case kScaleWindowExt: dc_.ScaleWindowExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
    case kSetMapMode: dc_.SetMapMode(r.I32(8)); break;
    case kSetWorldTransform: {
      double m[6];
      Xform(r, 8, m);
      // The transform is applied only when all six floats were inside the record, so a partial
      // matrix never reaches the DC.
      if (!r.Ok()) return false;
      dc_.SetWorldTransform(m);
      break;
    }
    case kModifyWorldTransform: {
      double m[6];
      Xform(r, 8, m);
      // The mode follows the 24-byte matrix.
      const int mode = r.I32(32);
      if (!r.Ok()) return false;
      dc_.ModifyWorldTransform(m, mode);
      break;
    }
    case kSetBkMode: dc_.SetBkMode(r.I32(8)); break;
    case kSetPolyFillMode: dc_.SetPolyFillMode(r.I32(8)); break;
    case kSetTextAlign: dc_.SetTextAlign(r.U32(8)); break;
    case kSetTextColor: dc_.SetTextColor(r.U32(8)); break;
    case kSetBkColor: dc_.SetBkColor(r.U32(8)); break;
    case kSetArcDirection: dc_.SetArcDirection(r.I32(8)); break;
    case kSetMiterLimit: dc_.SetMiterLimit(r.U32(8)); break;
    case kSaveDC: dc_.SaveDC(); break;
    case kRestoreDC: dc_.RestoreDC(r.I32(8)); break;
    case kIntersectClipRect:
    case kExcludeClipRect: {
      const double l = r.I32(8), t = r.I32(12), rt = r.I32(16), b = r.I32(20);
      if (!r.Ok()) return false;
      if (type == kIntersectClipRect) {
        dc_.IntersectClip(l, t, rt, b);
      } else {
        dc_.ExcludeClip(l, t, rt, b);
      }
      break;
    }
    case kOffsetClipRgn: dc_.OffsetClip(r.I32(8), r.I32(12)); break;
    case kExtSelectClipRgn: {
      // The region's byte count is at 8 and the combine mode at 12; the region itself starts at
      // 16. A region too short for its header selects an empty rectangle list.
      const uint32_t bytes = r.U32(8), mode = r.U32(12);
      if (!r.Ok() || !Region(r, 16, bytes)) return false;
      dc_.SelectClipRects(rects_, static_cast<int>(mode));
      break;
    }
    case kSelectClipPath: dc_.SelectClipPath(r.I32(8)); break;
    case kBeginPath: dc_.BeginPath(); break;
    case kEndPath: dc_.EndPath(); break;
    case kAbortPath: dc_.AbortPath(); break;
    case kCloseFigure: dc_.CloseFigure(); break;
    case kFillPath: dc_.FillPath(); break;
    case kStrokePath: dc_.StrokePath(); break;
    case kStrokeAndFillPath: dc_.StrokeAndFillPath(); break;
    case kWidenPath: dc_.WidenPath(); break;
    case kMoveTo: dc_.MoveTo(r.I32(8), r.I32(12)); break;
    default: handled = false; break;
  }
  // A field read past the record makes this false, which lets PlayEmf retry the record against the
  // rest of the file.
  return r.Ok();
}

// Builds pen, brush, palette and font objects and stores each at the index read from offset 8, or
// selects or deletes by index.
bool TPlayer::Objects(uint32_t type, const TMfRecord& r, bool& handled) {
  handled = true;
  switch (type) {
    case kSelectObject: {
      const uint32_t index = r.U32(8);
      if (index & kStockFlag) {
        dc_.SelectStockObject(index & ~kStockFlag);
      } else {
        dc_.SelectObject(index);
      }
      break;
    }
    case kDeleteObject: dc_.DeleteObject(r.U32(8)); break;
    case kCreatePen: {
      TMfObject o;
      o.Kind = okPen;
      // Style at 12, width at 16 and colour at 24; the word at 20 is not read.
      o.Pen = TMfPen{r.U32(12), double(r.I32(16)), r.U32(24), {}};
      if (r.Ok()) dc_.PutObject(r.U32(8), o);
      break;
    }
    case kExtCreatePen: {
      TMfObject o;
      o.Kind = okPen;
      const uint32_t width = r.U32(32);
      // The style is at 28, the width at 32, the brush style at 36 and the colour at 40. A width
      // above INT32_MAX becomes 0.
      o.Pen = TMfPen{r.U32(28), double(width > INT32_MAX ? 0 : width), r.U32(40), {}};
      // A pen painted with a null brush draws nothing.
      if (r.U32(36) == kBsNull) o.Pen.Style = (o.Pen.Style & ~0x0Fu) | kPsNull;
      if ((o.Pen.Style & 0x0F) == kPsUserStyle) {
        // All n dash entries must lie in the record even though at most kMaxDashes are kept. For
        // example, n = 100 needs 400 bytes, and only 64 entries are kept.
        const uint32_t n = r.U32(48);
        if (!r.Ok() || !r.Has(52, uint64_t{n} * 4)) return false;
        for (uint32_t i = 0; i < n && i < kMaxDashes; ++i) o.Pen.Dashes.push_back(r.U32(52 + size_t{i} * 4));
      }
      if (r.Ok()) dc_.PutObject(r.U32(8), o);
      break;
    }
    case kCreateBrush: {
      TMfObject o;
      o.Kind = okBrush;
      o.Brush = TMfBrush{static_cast<int>(r.U32(12)), r.U32(16), static_cast<int>(r.U32(20)), nullptr};
      if (r.Ok()) dc_.PutObject(r.U32(8), o);
      break;
    }
    case kCreatePalette: {
      TMfObject o;
      // Palettes are not used, but they still take their index as an object of kind okOther.
      o.Kind = okOther;
      if (r.Ok()) dc_.PutObject(r.U32(8), o);
      break;
    }
    case kCreateFont: {
      TMfObject o;
      o.Kind = okFont;
      o.Font.Height = r.I32(12);
      o.Font.Width = r.I32(16);
      o.Font.Escapement = r.I32(20);
      o.Font.Weight = r.I32(28);
      o.Font.Italic = r.U8(32) != 0;
      o.Font.Underline = r.U8(33) != 0;
      o.Font.StrikeOut = r.U8(34) != 0;
      // The face name is 32 UTF-16 units (64 bytes) at offset 40.
      if (!r.Ok() || !r.Has(40, 64)) return false;
      std::u16string face;
      // Reading stops at the first NUL. Units of 0x80 and above become '?', so the face name is
      // plain ASCII.
      AppendUtf16(r.Data() + 40, 32, face);
      for (char16_t c : face) o.Font.Face.push_back(static_cast<char>(c < 0x80 ? c : '?'));
      dc_.PutObject(r.U32(8), o);
      break;
    }
    default: handled = false; break;
  }
  return r.Ok();
}

// Offers the record to State, Objects, Draw and Bitmap in that order. The first group that claims
// it decides the result; a record no group claims counts as played.
bool TPlayer::Play(uint32_t type, const TMfRecord& r) {
  bool handled = false;
  bool ok = State(type, r, handled);
  if (!handled) ok = Objects(type, r, handled);
  if (!handled) ok = Draw(type, r, handled);
  if (!handled) ok = Bitmap(type, r, handled);
  // Records this player does not draw (comments, EMF+ among them) are skipped.
  return handled ? ok : true;
}

}  // namespace emf

// Walks the records from frame.FirstRecord. Each record gives its type at offset 0 and its byte
// size at offset 4, and the walk advances by that size. It stops on the end record, on a malformed
// size, on the DC's exhausted budget or on an abort.
void PlayEmf(const uint8_t* data, size_t size, const TMetafileFrame& frame, TMetafileDC& dc, TProgressRec& progress) {
  emf::TPlayer player(dc);
  TPlayProgress report(progress, size);
  size_t pos = frame.FirstRecord;
  while (pos < size) {
    // Fewer than 8 bytes cannot hold a type and a size.
    if (size - pos < 8) return SetAborting(progress, "metafile record cut short");
    const TMfRecord head(data + pos, size - pos);
    const uint32_t type = head.U32(0), bytes = head.U32(4);
    // Sizes must be at least 8 and a multiple of 4, so the walk always moves forward.
    if (bytes < 8 || bytes % 4 != 0) return SetAborting(progress, "metafile record with a bad size");
    if (bytes > size - pos) return SetAborting(progress, "metafile record runs past the end");
    // The end record finishes the walk without error; any bytes after it are ignored.
    if (type == emf::kEof) return;
    // A record shorter than its fields is read on into the file, as other players do; only
    // fields beyond the file's end fail it.
    if (type != emf::kHeader && !player.Play(type, TMfRecord(data + pos, bytes)) &&
        !player.Play(type, TMfRecord(data + pos, size - pos)))
      return SetAborting(progress, "metafile record shorter than its fields");
    pos += bytes;
    report.At(pos);
    // Checked after every record, so a file that asks for too much drawing stops as soon as its
    // budget is spent.
    if (dc.Exhausted()) return SetAborting(progress, "metafile asks for more drawing than its size justifies");
    if (Aborted(progress)) return;
  }
}
