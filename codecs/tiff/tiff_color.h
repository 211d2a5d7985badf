// Colour conversions of the TIFF CMYK and CIELab layouts.
#pragma once
#include <cstdint>

#include "image/ie_types.h"

TIERGB CMYKToRGB(uint8_t c, uint8_t m, uint8_t y, uint8_t k);
void RGBToCMYK(const TIERGB& rgb, uint8_t cmyk[4]);
TIERGB LabToRGB(uint8_t l, uint8_t a, uint8_t b);
void RGBToLab(const TIERGB& rgb, uint8_t lab[3]);
