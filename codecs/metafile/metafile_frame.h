// What a metafile's header says about its picture: kind, natural size and the frame that
// its drawing is mapped from.
#pragma once
#include <cstddef>
#include <cstdint>

struct TMetafileFrame {
  bool Enhanced = false;
  // The frame in page units (WMF: logical units of the bounding box; EMF: 0.01 mm); a
  // negative extent flips the picture.
  double Left = 0, Top = 0, Width = 0, Height = 0;
  // Page units per millimetre, for the metric mapping modes.
  double UnitsPerMmX = 1, UnitsPerMmY = 1;
  // Size in screen pixels at the screen's logical resolution.
  int NaturalWidth = 0;
  int NaturalHeight = 0;
  size_t FirstRecord = 0;  // offset of the first record after the headers
  uint32_t Objects = 0;    // size of the object table
};

// Header checks; false with a reason when the bytes are not a metafile this player can show.
bool ParseWmfHeader(const uint8_t* data, size_t size, TMetafileFrame& frame, const char*& why);
bool ParseEmfHeader(const uint8_t* data, size_t size, TMetafileFrame& frame, const char*& why);
bool LooksLikeWmf(const uint8_t* data, size_t size);
bool LooksLikeEmf(const uint8_t* data, size_t size);
