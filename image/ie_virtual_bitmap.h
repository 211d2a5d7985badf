// TIEVirtualBitmap: a tiled copy of one large image in a temporary mapped file, handled one
// tile at a time (printing copies, corrects and draws through it).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "image/ie_memory_mapped.h"
#include "platform/types.h"

class TBitmap;
class TCanvas;
class TIEBitmap;

// Called for every pixel of ProcessPixels: image column and row, the pixel (a byte holding 0
// or non-zero for 1-bit stores), and the caller's data.
using TIEVirtualPixelProc = void (*)(int col, int row, uint8_t* pixel, void* data);

class TIEVirtualBitmap {
 public:
  TIEVirtualBitmap() = default;
  ~TIEVirtualBitmap() { Free(); }
  TIEVirtualBitmap(const TIEVirtualBitmap&) = delete;
  TIEVirtualBitmap& operator=(const TIEVirtualBitmap&) = delete;

  // Bit counts 1, 8 and 24 with positive sizes; anything else, or a file that cannot be
  // created, leaves the store without a file.
  void Allocate(int width, int height, int bitcount);
  void Free();
  bool HasFile() const { return mapping_.IsOpen(); }

  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  int BitCount() const { return bitcount_; }
  int TileWidth() const { return tilew_; }
  int TileHeight() const { return tileh_; }
  int TilesX() const { return tilesx_; }
  int TilesY() const { return tilesy_; }
  int TileRowLen() const { return tilerowlen_; }
  uint64_t FileSize() const { return uint64_t(tilerowlen_) * uint64_t(tilesx_) * uint64_t(tileh_) * uint64_t(tilesy_); }

  // Copies the rectangle of a bitmap of the store's depth (ibf1Bit for 1 bit; ibf8Palette or
  // ibf8Gray for 8; ibf24RGB for 24) to the same place in the store; cut to both.
  void CopyFromBitmap(TIEBitmap& bitmap, int x, int y, int width, int height);
  void ProcessPixels(int x, int y, TIEVirtualPixelProc callback, void* data, int width, int height);
  // Draws the source rectangle (store pixels) onto the destination rectangle, nearest pixel,
  // one tile piece at a time. drawHandle is the caller's drawing-engine handle; this drawing
  // layer needs none.
  void Draw(TCanvas& canvas, void* drawHandle, bool reduceBilevel, const TRect& source, const TRect& dest);

  // A toolkit bitmap holding a copy of the rectangle (1-bit, 8-bit grey or 24-bit), owned by
  // the store until CheckIn copies it back and frees it. Null without a file or for an
  // empty rectangle.
  TBitmap* CheckOut(const TRect& rect);
  void CheckIn(TBitmap* bitmap);

  // Total tiles mapped so far and the most mapped at once (at most one by design).
  int MapCount() const { return mapcount_; }
  int MaxMappedAtOnce() const { return maxmapped_; }

 private:
  struct TPiece {
    int tx, ty;        // tile
    int x, y, w, h;    // image rectangle inside the tile
    uint8_t* tile;     // mapped tile
  };
  struct TCheckedOut {
    std::unique_ptr<TBitmap> bitmap;
    TRect rect;
  };
  // Visits the rectangle (cut to the image) tile by tile, each tile mapped for its piece only.
  template <class F>
  void ForEachPiece(int x, int y, int width, int height, F&& f);
  // Stored row of image row y in its tile (bottom-up: row 0 holds the lowest covered row).
  uint8_t* TileRow(const TPiece& p, int y) const;
  uint8_t* MapTile(int tx, int ty);
  void UnmapTile(uint8_t* view);
  void DrawPiece(TCanvas& canvas, bool reduceBilevel, const TPiece& p, const TRect& source, const TRect& dest);
  void CopyIn(const TCheckedOut& c);

  TIEMemoryMapped mapping_;
  uint32_t width_ = 0, height_ = 0;
  int bitcount_ = 0;
  int tilew_ = 512, tileh_ = 512;
  int tilesx_ = 0, tilesy_ = 0;
  int tilerowlen_ = 0;
  std::vector<TCheckedOut> checkedout_;
  int mapped_ = 0, mapcount_ = 0, maxmapped_ = 0;
};
