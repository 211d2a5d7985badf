/*
 * Builds, on first use, a table of 128 CCITT codes per colour and a binary code tree for each,
 * from codes written as text strings of bits. Entries run terminating codes, make-up codes,
 * extended make-up codes, then end-of-line and ignore marks. FaxTerminating and FaxMakeUp turn a
 * run length into an entry index, and FaxLookup walks a tree one window bit at a time to turn
 * coded bits back into an entry index. All lookups share the one immutable instance that Tables()
 * creates.
 */
#include "codecs/tiff/tiff_fax_tables.h"

#include <cstring>
#include <vector>

namespace {

// Codes as strings of bits, index = run (terminating) or run / 64 - 1 (make-up).
const char* const kWhiteTerm[64] = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",
    "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",
    "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",
    "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100"};
const char* const kWhiteMakeUp[27] = {
    "11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",  "01100100",
    "01100101",  "01101000",  "01100111",  "011001100", "011001101", "011010010", "011010011",
    "011010100", "011010101", "011010110", "011010111", "011011000", "011011001", "011011010",
    "011011011", "010011000", "010011001", "010011010", "011000",    "010011011"};
const char* const kBlackTerm[64] = {
    "0000110111",   "010",          "11",           "10",           "011",          "0011",
    "0010",         "00011",        "000101",       "000100",       "0000100",      "0000101",
    "0000111",      "00000100",     "00000111",     "000011000",    "0000010111",   "0000011000",
    "0000001000",   "00001100111",  "00001101000",  "00001101100",  "00000110111",  "00000101000",
    "00000010111",  "00000011000",  "000011001010", "000011001011", "000011001100", "000011001101",
    "000001101000", "000001101001", "000001101010", "000001101011", "000011010010", "000011010011",
    "000011010100", "000011010101", "000011010110", "000011010111", "000001101100", "000001101101",
    "000011011010", "000011011011", "000001010100", "000001010101", "000001010110", "000001010111",
    "000001100100", "000001100101", "000001010010", "000001010011", "000000100100", "000000110111",
    "000000111000", "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",
    "000000101100", "000001011010", "000001100110", "000001100111"};
const char* const kBlackMakeUp[27] = {
    "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",  "000000110100",
    "000000110101",  "0000001101100", "0000001101101", "0000001001010", "0000001001011", "0000001001100",
    "0000001001101", "0000001110010", "0000001110011", "0000001110100", "0000001110101", "0000001110110",
    "0000001110111", "0000001010010", "0000001010011", "0000001010100", "0000001010101", "0000001011010",
    "0000001011011", "0000001100100", "0000001100101"};
// Shared by both colours; entry i codes run 1792 + 64 * i, so the 13 entries cover 1792 to 2560.
const char* const kExtMakeUp[13] = {"00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011",
                                    "000000010100", "000000010101", "000000010110", "000000010111", "000000011100",
                                    "000000011101", "000000011110", "000000011111"};

// Bits is built most significant first and right-aligned, so "101" gives Length 3 and Bits 5; any
// character other than '1' counts as a zero.
TFaxCode Make(const char* bits, int32_t run) {
  TFaxCode c{static_cast<uint8_t>(std::strlen(bits)), 0, run};
  for (const char* p = bits; *p; ++p) c.Bits = (c.Bits << 1) | static_cast<uint32_t>(*p == '1');
  return c;
}

// A code of `zeros` zero bits followed by a one.
TFaxCode ZerosThenOne(int zeros, int32_t mark) { return TFaxCode{static_cast<uint8_t>(zeros + 1), 1u, mark}; }

struct TTables {
  TFaxCode codes[2][kFaxCodesPerColour];
  // Tree nodes: child[0], child[1]; >0 inner node index, <0 leaf -(entry + 1), 0 no child.
  std::vector<int32_t> tree[2];

  // The entries per colour are 64 + 27 + 13 + 1 + 3 + 20, which must add up to kFaxCodesPerColour,
  // because Build walks every entry.
  TTables() {
    for (int c = 0; c < 2; ++c) {
      const char* const* term = c == kFaxWhite ? kWhiteTerm : kBlackTerm;
      const char* const* makeUp = c == kFaxWhite ? kWhiteMakeUp : kBlackMakeUp;
      int n = 0;
      for (int i = 0; i < 64; ++i) codes[c][n++] = Make(term[i], i);
      for (int i = 0; i < 27; ++i) codes[c][n++] = Make(makeUp[i], 64 * (i + 1));
      for (int i = 0; i < 13; ++i) codes[c][n++] = Make(kExtMakeUp[i], 1792 + 64 * i);
      // Runs of 8 to 10 zeros then a one become ignore marks, and runs of 12 to 31 zeros then a
      // one become further end-of-line marks. The longest of these, at 32 bits, sets the depth
      // FaxLookup searches.
      codes[c][n++] = ZerosThenOne(11, kFaxEndOfLine);
      for (int z = 8; z <= 10; ++z) codes[c][n++] = ZerosThenOne(z, kFaxIgnore);
      for (int z = 12; z <= 31; ++z) codes[c][n++] = ZerosThenOne(z, kFaxEndOfLine);
      Build(c);
    }
  }

  void Build(int c) {
    std::vector<int32_t>& t = tree[c];
    // Node n holds slots 2n and 2n+1, each a child index, a leaf -(entry + 1) or 0. A code is
    // followed from its most significant bit, and a node is added wherever a slot is empty; the
    // code's last bit stores the leaf. The offset by one keeps entry 0 apart from "no child".
    t.assign(2, 0);  // node 0 = root
    for (int e = 0; e < kFaxCodesPerColour; ++e) {
      const TFaxCode& code = codes[c][e];
      int32_t node = 0;
      for (int i = code.Length - 1; i >= 0; --i) {
        const int bit = static_cast<int>((code.Bits >> i) & 1);
        const size_t slot = static_cast<size_t>(node) * 2 + static_cast<size_t>(bit);
        if (i == 0) {
          t[slot] = -(e + 1);
        } else {
          if (t[slot] == 0) {
            t[slot] = static_cast<int32_t>(t.size() / 2);
            t.push_back(0);
            t.push_back(0);
          }
          node = t[slot];
        }
      }
    }
  }
};

const TTables& Tables() {
  static const TTables tables;
  return tables;
}

}  // namespace

const TFaxCode* FaxCodes(int colour) { return Tables().codes[colour]; }

// Each step picks a child by the window's top bit and then shifts the window left, so a code of
// length L matches the window's first L bits. An empty slot, or 32 steps without reaching a leaf,
// answers -1.
int FaxLookup(int colour, uint32_t window) {
  const std::vector<int32_t>& t = Tables().tree[colour];
  int32_t node = 0;
  for (int depth = 0; depth < 32; ++depth) {
    const int32_t next = t[static_cast<size_t>(node) * 2 + (window >> 31)];
    if (next < 0) return -next - 1;
    if (next == 0) return -1;
    node = next;
    window <<= 1;
  }
  return -1;
}

const TFaxCode& FaxTerminating(int colour, int run) { return Tables().codes[colour][run]; }
// Make-up index is 63 + run / 64. Run 64 gives 64, the first make-up entry; 1792 gives 91, the
// first extended one; 2560 gives 103, the last. The division rounds down runs that are not
// multiples of 64.
const TFaxCode& FaxMakeUp(int colour, int run) { return Tables().codes[colour][63 + run / 64]; }
