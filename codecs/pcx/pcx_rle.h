// PCX run-length coding: a byte of 192 or more carries a count in its low six bits and is
// followed by the byte to repeat; any other byte stands for itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class TByteReader;

// Decodes plane lines one after another. A run that does not fit in one line continues in the
// next, as some writers emit runs across line ends.
class TPcxLineDecoder {
 public:
  TPcxLineDecoder(TByteReader& in, bool compressed) : in_(in), compressed_(compressed) {}
  // Fills n bytes; answers false when the input ended (the rest of dst is then zero).
  bool Decode(uint8_t* dst, size_t n);

 private:
  TByteReader& in_;
  bool compressed_;
  int pending_ = 0;  // bytes of the current run not yet delivered
  uint8_t value_ = 0;
};

// Appends the run-length form of one plane line of n bytes to out. Runs stop at the line's end
// and at 63; an odd n gets one 0 byte so that lines keep even lengths.
void PcxEncodeLine(const uint8_t* src, size_t n, std::vector<uint8_t>& out);
