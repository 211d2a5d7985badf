/*
 * Keeps process-wide cursor pictures in a table keyed by number and shows the screen cursor as
 * Qt's application override cursor. SetScreenCursor works out from the previous value whether an
 * override is in place, so set, change and restore calls stay paired on Qt's override stack.
 * Without a GUI application, DPI falls back to 96.
 */
#include "platform/screen.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <map>

#include "platform/screen_qt.h"

namespace {

struct TCursorEntry {
  QImage image;
  int hotX = 0;
  int hotY = 0;
};

std::map<TCursor, TCursorEntry>& CursorTable() {
  static std::map<TCursor, TCursorEntry> table;
  return table;
}

TCursor g_screen_cursor = crDefault;

Qt::CursorShape StockShape(TCursor number) {
  switch (number) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    case crHourGlass: return Qt::WaitCursor;
    default: return Qt::ArrowCursor;
  }
}

int ScreenDpi(bool horizontal) {
  if (qGuiApp == nullptr) return 96;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return 96;
  const double v = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
  // Example: 95.9 logical dots per inch round to 96; zero or negative values also give 96.
  const int dpi = static_cast<int>(v + 0.5);
  return dpi > 0 ? dpi : 96;
}

}  // namespace

void RegisterScreenCursor(TCursor number, int width, int height, const uint32_t* argb, int hotX, int hotY) {
  if (width <= 0 || height <= 0 || argb == nullptr) return;
  QImage img(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y)
    std::copy(argb + static_cast<size_t>(y) * width, argb + static_cast<size_t>(y + 1) * width,
              reinterpret_cast<uint32_t*>(img.scanLine(y)));
  CursorTable()[number] = TCursorEntry{img, hotX, hotY};
}

bool ScreenCursorRegistered(TCursor number) { return CursorTable().count(number) != 0; }

QCursor QCursorFor(TCursor number) {
  const auto it = CursorTable().find(number);
  // Registered pictures are used only with a GUI application; otherwise the number maps to a stock
  // shape, the arrow for unknown numbers.
  if (it == CursorTable().end() || qGuiApp == nullptr) return QCursor(StockShape(number));
  return QCursor(QPixmap::fromImage(it->second.image), it->second.hotX, it->second.hotY);
}

TCursor ScreenCursor() { return g_screen_cursor; }

void SetScreenCursor(TCursor cursor) {
  if (cursor == g_screen_cursor) return;
  const bool wasOverridden = g_screen_cursor != crDefault;
  g_screen_cursor = cursor;
  if (qGuiApp == nullptr) return;
  if (cursor == crDefault) {
    // Example: crHourGlass then crCross changes the one override; crDefault afterwards restores it
    // once.
    if (wasOverridden) QGuiApplication::restoreOverrideCursor();
  } else if (wasOverridden) {
    QGuiApplication::changeOverrideCursor(QCursorFor(cursor));
  } else {
    QGuiApplication::setOverrideCursor(QCursorFor(cursor));
  }
}

int ScreenPixelsPerInchX() { return ScreenDpi(true); }
int ScreenPixelsPerInchY() { return ScreenDpi(false); }

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    default: return 0;
  }
}
