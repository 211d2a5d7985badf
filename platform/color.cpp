/*
 * Turns a TColor into a plain RGB value. A value with all top-byte bits set is a system colour
 * whose low byte is the index: when a GUI application exists, some indices come from its current
 * palette, and the others, or all of them without a GUI, come from a fixed table of 25 entries.
 * Indices from 25 up give black.
 */
#include "platform/color.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// Classic desktop values: used when no GUI is running.
constexpr uint32_t kFixedSystemColors[25] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000,
    0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D,
    0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xE1FFFF};

TColor FromQColor(const QColor& c) { return RGBColor(c.red(), c.green(), c.blue()); }

// index is always 0..24, as checked by ColorToRGB; indices not listed take the fixed table even
// with a GUI running.
TColor PaletteColor(int index) {
  const QPalette pal = QGuiApplication::palette();
  switch (index) {
    case 4: case 15: return FromQColor(pal.color(QPalette::Button));
    case 5: return FromQColor(pal.color(QPalette::Base));
    case 7: case 8: return FromQColor(pal.color(QPalette::WindowText));
    case 12: return FromQColor(pal.color(QPalette::Dark));
    case 13: return FromQColor(pal.color(QPalette::Highlight));
    case 14: return FromQColor(pal.color(QPalette::HighlightedText));
    case 16: return FromQColor(pal.color(QPalette::Mid));
    case 17: return FromQColor(pal.color(QPalette::Disabled, QPalette::Text));
    case 18: return FromQColor(pal.color(QPalette::ButtonText));
    case 20: return FromQColor(pal.color(QPalette::Light));
    case 21: return FromQColor(pal.color(QPalette::Shadow));
    case 22: return FromQColor(pal.color(QPalette::Midlight));
    case 23: return FromQColor(pal.color(QPalette::ToolTipText));
    case 24: return FromQColor(pal.color(QPalette::ToolTipBase));
    default: return static_cast<TColor>(kFixedSystemColors[index]);
  }
}

}  // namespace

TColor ColorToRGB(TColor color) {
  const uint32_t u = static_cast<uint32_t>(color);
  // A plain colour keeps only its low 24 bits.
  if ((u & 0xFF000000u) != 0xFF000000u) return static_cast<TColor>(u & 0x00FFFFFFu);
  const int index = static_cast<int>(u & 0xFF);
  if (index >= 25) return clBlack;
  if (qGuiApp != nullptr) return PaletteColor(index);
  return static_cast<TColor>(kFixedSystemColors[index]);
}
