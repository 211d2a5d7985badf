// CCITT row encoders. Rows are packed most significant bit first with white = 0. Each call
// appends whole bytes to `out` and keeps the bits of an unfinished byte for the next call.
#pragma once
#include <cstdint>
#include <vector>

struct TFaxEncoderState {
  int PendingBits = 0;  // 0..7
  uint8_t PendingByte = 0;
  std::vector<uint8_t> Ref;  // previous row (two-dimensional coding)
  bool HasRef = false;
};

void EncodeModifiedHuffmanRow(const uint8_t* row, int64_t width, std::vector<uint8_t>& out, TFaxEncoderState& st);
// Each T.4 row (one- or two-dimensional) starts with an EOL.
void EncodeG3Row(const uint8_t* row, int64_t width, std::vector<uint8_t>& out, TFaxEncoderState& st);
void EncodeG3Row2D(const uint8_t* row, int64_t width, std::vector<uint8_t>& out, TFaxEncoderState& st);
void EncodeG4Row(const uint8_t* row, int64_t width, std::vector<uint8_t>& out, TFaxEncoderState& st);
// Final calls: G3 one-dimensional writes the pending bits, G3 two-dimensional an EOL first,
// G4 two EOLs first; the last byte is completed with zero bits.
void FlushG3(std::vector<uint8_t>& out, TFaxEncoderState& st);
void FlushG3_2D(std::vector<uint8_t>& out, TFaxEncoderState& st);
void FlushG4(std::vector<uint8_t>& out, TFaxEncoderState& st);
