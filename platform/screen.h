// The screen: the process-wide cursor table keyed by number, the screen-wide cursor that
// overrides every control's own, the logical resolution and a few system metrics.
#pragma once
#include <cstdint>

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeAll = -22;
constexpr TCursor crHourGlass = -11;

// Registers (or replaces) a cursor picture under a number: width by height pixels of
// 0xAARRGGBB, rows top-down, with its hot spot.
void RegisterScreenCursor(TCursor number, int width, int height, const uint32_t* argb, int hotX, int hotY);
bool ScreenCursorRegistered(TCursor number);

// The cursor shown over every window while it is not crDefault.
TCursor ScreenCursor();
void SetScreenCursor(TCursor cursor);

// Logical pixels per inch of the primary screen (96 without a screen).
int ScreenPixelsPerInchX();
int ScreenPixelsPerInchY();

// Width and height of a three-dimensional edge.
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
int GetSystemMetrics(int index);
