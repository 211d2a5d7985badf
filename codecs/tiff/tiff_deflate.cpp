/*
 * Wraps one zlib deflate stream. The constructor initializes it, Add feeds bytes without flushing,
 * and Finish ends the stream. Both Add and Finish go through Run, which drains the coded output in
 * 16 KB chunks into the caller's vector. When initialization failed, every call answers false.
 */
#include "codecs/tiff/tiff_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

struct TTiffDeflater::TState {
  z_stream Z{};
  bool Ok = false;
};

TTiffDeflater::TTiffDeflater() : z_(new TState) {
  z_->Ok = deflateInit(&z_->Z, Z_DEFAULT_COMPRESSION) == Z_OK;
}

// deflateEnd is called only for a stream whose init succeeded.
TTiffDeflater::~TTiffDeflater() {
  if (z_->Ok) deflateEnd(&z_->Z);
}

bool TTiffDeflater::Run(const uint8_t* data, int64_t n, int flush, std::vector<uint8_t>& out) {
  if (!z_->Ok) return false;
  z_stream& z = z_->Z;
  uint8_t chunk[16384];
  int64_t given = 0;
  for (;;) {
    // zlib counts in 32 bits: rows are handed over in pieces.
    const int64_t piece = std::min<int64_t>(n - given, INT_MAX);
    z.next_in = const_cast<Bytef*>(data + given);
    z.avail_in = static_cast<uInt>(piece);
    const bool last = given + piece == n;
    // A full chunk means deflate may still hold output, so the loop repeats until some output
    // space is left over.
    do {
      z.next_out = chunk;
      z.avail_out = sizeof chunk;
      const int rc = deflate(&z, last ? flush : Z_NO_FLUSH);
      if (rc == Z_STREAM_ERROR) return false;
      out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    } while (z.avail_out == 0);
    given += piece;
    if (last) return true;
  }
}

bool TTiffDeflater::Add(const uint8_t* data, int64_t n, std::vector<uint8_t>& out) { return Run(data, n, Z_NO_FLUSH, out); }

// Even with no input, Run makes one pass, because last is true when n is 0, so Z_FINISH is issued.
bool TTiffDeflater::Finish(std::vector<uint8_t>& out) { return Run(nullptr, 0, Z_FINISH, out); }
