// The CCITT run-length codes of ITU-T T.4 for white and black, and the code trees built from
// them once per process.
#pragma once
#include <cstdint>

enum TFaxMark : int32_t { kFaxRun = 0, kFaxEndOfLine = -1, kFaxIgnore = -2 };

struct TFaxCode {
  uint8_t Length;  // bits
  uint32_t Bits;   // right-aligned
  int32_t Run;     // run length, or kFaxEndOfLine / kFaxIgnore (as negative marks)
};

constexpr int kFaxCodesPerColour = 128;
constexpr int kFaxWhite = 0;
constexpr int kFaxBlack = 1;

// The 128 entries of a colour: 64 terminating, 27 make-up, 13 extended make-up, then the
// end-of-line and ignore codes.
const TFaxCode* FaxCodes(int colour);

// Looks up the code at the top of a 32-bit window (first bit = most significant); answers
// the entry index or -1 when no code starts there.
int FaxLookup(int colour, uint32_t window);

// Terminating code of run 0..63 and make-up code of 64..2560 (multiples of 64).
const TFaxCode& FaxTerminating(int colour, int run);
const TFaxCode& FaxMakeUp(int colour, int run);
