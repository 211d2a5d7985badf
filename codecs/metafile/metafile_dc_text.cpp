// The device context's text: fonts scaled and turned by the mapping, alignment, background
// and character advances.
#include <cmath>

#include "codecs/metafile/metafile_dc.h"

namespace {

// GDI's default font height in device pixels when a font asks for none.
constexpr double kDefaultFontPixels = 16;
// Faces that metafiles name most, onto families fontconfig serves with the same metrics.
struct TFaceAlias {
  const char* face;
  const char* family;
};
constexpr TFaceAlias kAliases[] = {
    {"arial", "Liberation Sans"},        {"helvetica", "Liberation Sans"},   {"times new roman", "Liberation Serif"},
    {"times", "Liberation Serif"},       {"courier new", "Liberation Mono"}, {"courier", "Liberation Mono"},
    {"calibri", "Carlito"},              {"cambria", "Caladea"},             {"ms sans serif", "Liberation Sans"},
    {"ms shell dlg", "Liberation Sans"}, {"tahoma", "DejaVu Sans"},          {"verdana", "DejaVu Sans"},
    {"symbol", "OpenSymbol"},
};

std::string FamilyFor(const std::string& face) {
  if (face.empty()) return "Liberation Sans";
  std::string lower;
  for (char c : face) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  for (const TFaceAlias& a : kAliases)
    if (lower == a.face) return a.family;
  return face;  // fontconfig substitutes what it does not have
}

}  // namespace

void TMetafileDC::TextOut(double x, double y, const std::u16string& text, uint32_t options, const double* rect,
                          const std::vector<double>* dx) {
  if (inPath_ || Exhausted()) return;
  surface_.SetClip(s_.clip);
  if (rect != nullptr && (options & kEtoOpaque) != 0) {
    TVPath box;
    LogicalRectPath(rect[0], rect[1], rect[2], rect[3], box);
    TVBrush back;
    back.Color = ColorRefToRgb(s_.bkColor);
    Spend(box, 0, true);
    surface_.FillPath(box, back, false);
  }
  if (text.empty()) return;
  if (!TVectorSurface::FontsAvailable()) {
    missedText_ = true;
    return;
  }
  const bool updateCp = (s_.textAlign & 1) != 0;
  double px, py;
  if (updateCp) {
    MapPoint(s_.posX, s_.posY, px, py);
  } else {
    MapPoint(x, y, px, py);
  }
  const double scale = Scale();
  TVFont f;
  f.Family = FamilyFor(s_.font.Face);
  const double h = std::fabs(s_.font.Height * scale);
  f.PixelHeight = s_.font.Height == 0 ? kDefaultFontPixels : std::min(h, 4.0 * std::max(width_, height_));
  f.CellHeight = s_.font.Height > 0;
  f.Weight = s_.font.Weight <= 0 ? 400 : s_.font.Weight;
  f.Italic = s_.font.Italic;
  f.Underline = s_.font.Underline;
  f.StrikeOut = s_.font.StrikeOut;
  // The baseline turns with the escapement and with the world transform's rotation; a
  // mirroring mapping keeps text upright.
  const double turn = std::atan2(-m_[1], std::fabs(m_[0])) * 180 / 3.14159265358979323846;
  const double angle = s_.font.Escapement / 10.0 + turn;
  const uint32_t a = s_.textAlign;
  const TVTextAlignH ha = (a & 6) == 6 ? taCenter : (a & 6) == 2 ? taRight : taLeft;
  const TVTextAlignV va = (a & 24) == 24 ? taBaseline : (a & 8) ? taBottom : taTop;
  std::vector<double> advances;
  if (dx != nullptr) {
    advances.reserve(dx->size());
    for (double d : *dx) advances.push_back(d * std::fabs(m_[0]) + std::fabs(d * m_[1]));
  }
  budget_ -= static_cast<double>(text.size()) * (f.PixelHeight + 1) * (f.PixelHeight + 1);
  // ETO_CLIPPED: the text is cut to its rectangle (its mapped corners' box).
  double clip[4];
  const bool clipped = rect != nullptr && (options & kEtoClipped) != 0;
  if (clipped) {
    MapPoint(rect[0], rect[1], clip[0], clip[1]);
    MapPoint(rect[2], rect[3], clip[2], clip[3]);
  }
  const double w = surface_.DrawText(px, py, text, f, angle, ha, va, ColorRefToRgb(s_.textColor), dx != nullptr ? &advances : nullptr,
                                     s_.bkMode == kOpaque, ColorRefToRgb(s_.bkColor), clipped ? clip : nullptr);
  if (updateCp && scale > 0) s_.posX += (ha == taRight ? -w : w) / std::fabs(m_[0] != 0 ? m_[0] : scale);
}

void AppendLatin1(const uint8_t* s, size_t n, std::u16string& out) {
  for (size_t i = 0; i < n && s[i] != 0; ++i) out.push_back(s[i]);
}

void AppendUtf16(const uint8_t* s, size_t units, std::u16string& out) {
  for (size_t i = 0; i < units; ++i) {
    const char16_t c = static_cast<char16_t>(s[2 * i] | (s[2 * i + 1] << 8));
    if (c == 0) break;
    out.push_back(c);
  }
}
