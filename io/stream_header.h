// The 12-byte header that frames an image inside a shared stream: a four-letter signature,
// four zero bytes and the little-endian length of the image data that follows.
#pragma once
#include <cstdint>
#include <string>

class TStream;

struct TIEStreamHeader {
  char Signature[5] = {0, 0, 0, 0, 0};  // up to the first zero byte
  uint32_t Length = 0;
};

// Reads 12 bytes at the position; false when fewer are there (the position is then undefined).
bool ReadStreamHeader(TStream& stream, TIEStreamHeader& header);
// Writes a header at the position.
void WriteStreamHeader(TStream& stream, const char* signature, uint32_t length);
// The header's signature as a string ending at its first zero byte (at most 4 characters).
std::string HeaderSignature(const TIEStreamHeader& header);
