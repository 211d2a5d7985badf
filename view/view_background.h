// The eleven background styles of the image view, drawn on 24-bit rows.
#pragma once
#include <cstdint>

#include "platform/canvas.h"
#include "platform/color.h"
#include "view/view_pixels.h"

enum TIEBackgroundStyle : uint8_t {
  iebsSolid,
  iebsHorizontal,
  iebsVertical,
  iebsFDiagonal,
  iebsBDiagonal,
  iebsCross,
  iebsDiagCross,
  iebsChessboard,
  iebsDiagonals,
  iebsCropped,
  iebsCropShadow
};

// Fills the area (0, 0, width, height) of the target (within its clip) in the style; the image
// rectangle (right and bottom exclusive) places the frame of iebsCropped and iebsCropShadow.
void DrawBackground(const TIEPixelTarget& target, TIEBackgroundStyle style, int squareSize, TBrushStyle squareBrush,
                    int left, int top, int right, int bottom, int width, int height, TColor colour);

// Grey level k (0..5) of the crop shadow, darkest next to the image.
int IECropShadowGrey(int k);
// The margin the framed styles need around the image (0 for the others).
TPoint IEBackgroundMargins(TIEBackgroundStyle style);
