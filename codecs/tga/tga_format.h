// The TGA file structures shared by the reader, the writer and the probe.
#pragma once
#include <cstdint>

#include "image/ie_types.h"

class TByteReader;
class TByteWriter;
class TIOParamsVals;

constexpr int kTgaHeaderSize = 18;
constexpr int kTgaFooterSize = 26;
constexpr int kTgaExtensionSize = 495;
// "TRUEVISION-XFILE", "." and a NUL: the last 18 bytes of a TGA 2.0 file.
constexpr char kTgaSignature[18] = {'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O',
                                    'N', '-', 'X', 'F', 'I', 'L', 'E', '.', '\0'};

struct TTgaHeader {
  uint8_t idLength, mapType, imageType;
  uint16_t mapFirst, mapLength;
  uint8_t mapEntryBits;
  uint16_t xOrigin, yOrigin, width, height;
  uint8_t depth, descriptor;
};

TTgaHeader ParseTgaHeader(const uint8_t* b);
// Image types 1, 2, 3 and their run-length forms 9, 10, 11; depths 1, 4, 8, 15, 16, 24, 32.
bool TgaTypeAndDepthValid(const TTgaHeader& h);
// A portable bitmap header ("P1".."P6" and a byte that is not a letter or digit).
bool LooksLikePxm(const uint8_t* b, int n);

// Resets the extension fields of params and fills them from the footer and extension area
// when the data (from `start` to the reader's end) carry them. Never fails the reader.
void ReadTgaExtension(TByteReader& in, int64_t start, TIOParamsVals& params);
// Writes the extension area at the writer's position and the footer pointing at it.
void WriteTgaExtension(TByteWriter& out, int64_t start, const TIOParamsVals& params);

// Dates as days since 1899-12-30 with the time of day as the fraction.
double TgaEncodeDateTime(int year, int month, int day, int hour, int minute, int second);
void TgaDecodeDateTime(double value, int parts[6]);
