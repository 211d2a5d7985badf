// Decoded pixels as a PAM file (RGB, or RGB_ALPHA when the bitmap carries a mask that is not
// uniformly opaque), written a row at a time.
#pragma once
#include <string>

class TIEBitmap;

bool WritePam(TIEBitmap& bitmap, const std::string& path);
