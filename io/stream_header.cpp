/*
 * Reads and writes the 12-byte frame header byte by byte, so its little-endian length does not
 * depend on the host.
 */
#include "io/stream_header.h"

#include <algorithm>
#include <cstring>

#include "platform/stream.h"

bool ReadStreamHeader(TStream& stream, TIEStreamHeader& header) {
  uint8_t b[12];
  if (stream.Read(b, 12) != 12) return false;
  std::memcpy(header.Signature, b, 4);
  header.Signature[4] = 0;
  // Bytes 4 to 7 are not read.
  header.Length = static_cast<uint32_t>(b[8] | (b[9] << 8) | (b[10] << 16) | (uint32_t(b[11]) << 24));
  return true;
}

void WriteStreamHeader(TStream& stream, const char* signature, uint32_t length) {
  uint8_t b[12] = {};
  // A shorter signature leaves zeros after it; a longer one is cut to 4 characters.
  std::memcpy(b, signature, std::min<size_t>(4, std::strlen(signature)));
  b[8] = static_cast<uint8_t>(length);
  b[9] = static_cast<uint8_t>(length >> 8);
  b[10] = static_cast<uint8_t>(length >> 16);
  b[11] = static_cast<uint8_t>(length >> 24);
  stream.WriteBuffer(b, 12);
}

std::string HeaderSignature(const TIEStreamHeader& header) { return std::string(header.Signature, strnlen(header.Signature, 4)); }
