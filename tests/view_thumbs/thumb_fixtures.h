// Shared by the thumbnail grid tests: a shown grid, test pictures and multi-frame files.
#pragma once
#include <QApplication>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "image/ie_bitmap.h"
#include "platform/bitmap.h"
#include "view/thumb_grid.h"

struct GridHost {
  QWidget host;
  std::unique_ptr<ROzozuZiVAror> grid;
  // A grid of outer size w x h without a border, so client and outer size agree.
  GridHost(int w, int h) {
    host.resize(w + 20, h + 20);
    grid = std::make_unique<ROzozuZiVAror>(&host);
    grid->SetBorderStyle(bsNone);
    grid->SetBounds(0, 0, w, h);
    host.show();
    QApplication::processEvents();
  }
  ROzozuZiVAror* operator->() { return grid.get(); }
  // The client area as painted.
  std::unique_ptr<TBitmap> Paint() {
    auto b = std::make_unique<TBitmap>();
    grid->RenderTo(*b);
    return b;
  }
};

// A solid 24-bit picture.
std::unique_ptr<TIEBitmap> SolidPicture(int w, int h, TIERGB c);
// A 24-bit picture whose pixels differ from their neighbours.
std::unique_ptr<TIEBitmap> PatternPicture(int w, int h, int seed);
TIERGB PixelOf(const TBitmap& b, int x, int y);
bool SameColor(TIERGB a, TIERGB b, int tolerance = 0);

struct TGifFrameSpec {
  int w, h;
  int delay;       // hundredths of a second
  uint8_t colour;  // index into the table
};
// An animated GIF of one global table of eight colours (TestGifColor) and the given frames.
std::string MakeAnimatedGif(const std::vector<TGifFrameSpec>& frames);
TIERGB TestGifColor(int index);
// A little-endian TIFF of solid pages of the given widths (height 8).
std::string MakeTiffPages(const std::vector<int>& widths);
void WriteBytes(const std::string& path, const std::string& bytes);
