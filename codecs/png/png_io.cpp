/*
 * Ties libpng's read, write and error callbacks to the stream in the TPngIO at libpng's io
 * pointer. Stream work runs in noexcept helpers that store a thrown exception in Pending and
 * answer false; the callback then raises a libpng error, which PngErrorJump turns into the jump.
 */
#include "codecs/png/png_io.h"

#include "codecs/common/byte_reader.h"
#include "io/codec_types.h"
#include "platform/stream.h"

namespace {

TPngIO& IOOf(png_structp png) { return *static_cast<TPngIO*>(png_get_io_ptr(png)); }

// The stream work of the callbacks, in frames of their own that have returned before libpng
// is left by a jump.
bool ReadInto(TPngIO& io, png_bytep data, size_t length) noexcept {
  try {
    if (io.Reader->Read(data, length)) return true;
    SetAborting(*io.Progress, "PNG stream ends early");
  } catch (...) {
    io.Pending = std::current_exception();
  }
  return false;
}

bool WriteFrom(TPngIO& io, png_const_bytep data, size_t length) noexcept {
  try {
    const auto n = static_cast<int64_t>(length);
    // A short write only sets the abort flag and answers true, so libpng carries on.
    if (io.Out->Write(data, n) < n) SetAborting(*io.Progress, "PNG stream took fewer bytes than written");
    return true;
  } catch (...) {
    io.Pending = std::current_exception();
  }
  return false;
}

}  // namespace

void PngErrorJump(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void PngIgnoreWarning(png_structp, png_const_charp) {}

void PngReadData(png_structp png, png_bytep data, size_t length) {
  if (!ReadInto(IOOf(png), data, length)) png_error(png, "read failed");
}

void PngWriteData(png_structp png, png_bytep data, size_t length) {
  if (!WriteFrom(IOOf(png), data, length)) png_error(png, "write failed");
}

void PngFlushData(png_structp) {}
