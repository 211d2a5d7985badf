// The YCbCr to RGB tables of the JPEG 2000 reader (BT.601 factors, rounded per entry).
#pragma once
#include <cstdint>

struct TJ2kYCbCrTables {
  int CrR[256];
  int CbB[256];
  int CrG[256];
  int CbG[256];
};

// Process-wide, built once on first use (thread-safe initialisation).
const TJ2kYCbCrTables& J2kYCbCrTables();

// One pixel of 8-bit Y, Cb, Cr to R, G, B, each clamped to 0..255.
void J2kYCbCrToRGB(const TJ2kYCbCrTables& t, int y, int cb, int cr, uint8_t& r, uint8_t& g, uint8_t& b);
