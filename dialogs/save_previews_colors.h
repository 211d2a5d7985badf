// The colour choices of the save-parameters sheets and the bits and samples each one means.
#pragma once
#include <initializer_list>

struct TColorChoice {
  const char* Text;
  int Bits;
  int Samples;
};
using TColorChoices = std::initializer_list<TColorChoice>;

// One combo item's data: bits and samples packed in one integer.
constexpr int ColorChoiceData(int bits, int samples) { return bits * 256 + samples; }
constexpr int ColorChoiceBits(int data) { return data / 256; }
constexpr int ColorChoiceSamples(int data) { return data % 256; }

inline constexpr TColorChoices kTiffColors = {
    {"B/W", 1, 1}, {"16", 4, 1}, {"256", 8, 1}, {"65536", 16, 1}, {"16M", 8, 3}};
inline constexpr TColorChoices kTiffSimpleColors = {{"2", 1, 1}, {"16", 4, 1}, {"256", 8, 1}, {"16777216", 8, 3}};
// GIF: the item's position + 1 bits.
inline constexpr TColorChoices kGifColors = {{"B/W", 1, 1}, {"4", 2, 1},  {"8", 3, 1},   {"16", 4, 1},
                                             {"32", 5, 1},  {"64", 6, 1}, {"128", 7, 1}, {"256", 8, 1}};
inline constexpr TColorChoices kBmpColors = {{"B/W", 1, 1},   {"16", 4, 1},  {"256", 8, 1},
                                             {"65536", 5, 3}, {"16M", 8, 3}, {"16M (32bit)", 8, 3}};
inline constexpr TColorChoices kPcxColors = {{"B/W", 1, 1}, {"16", 4, 1}, {"256", 8, 1}, {"16M", 8, 3}};
inline constexpr TColorChoices kPngColors = {{"B/W", 1, 1}, {"256", 8, 1}, {"16M", 8, 3}};
inline constexpr TColorChoices kTgaColors = kPngColors;
// JPEG 2000 photometric: the item index is J2kColorSpace.
inline constexpr TColorChoices kJ2kColors = {{"GrayScale", 8, 1}, {"RGB", 8, 3}, {"YCbCr", 8, 3}};
