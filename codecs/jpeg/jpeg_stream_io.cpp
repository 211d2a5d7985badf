/*
 * Adapts a TStream and a progress record to the shim's C callbacks, with the object itself as ctx;
 * reads and writes pass straight through and failures set the aborting flag.
 */
#include "codecs/jpeg/jpeg_stream_io.h"

#include "io/codec_types.h"
#include "platform/stream.h"

TJpegStreamIO::TJpegStreamIO(TStream& stream, TProgressRec& progress) : stream_(stream), progress_(progress) {
  io_.ctx = this;
  io_.read = &TJpegStreamIO::Read;
  io_.write = &TJpegStreamIO::Write;
  io_.fail = &TJpegStreamIO::Fail;
}

size_t TJpegStreamIO::Read(void* ctx, unsigned char* buf, size_t n) noexcept {
  try {
    const int64_t got = static_cast<TJpegStreamIO*>(ctx)->stream_.Read(buf, static_cast<int64_t>(n));
    // A negative count or an exception both read as 0, which the source manager takes as the end
    // of the data.
    return got > 0 ? static_cast<size_t>(got) : 0;
  } catch (...) {
    return 0;
  }
}

size_t TJpegStreamIO::Write(void* ctx, const unsigned char* buf, size_t n) noexcept {
  try {
    const int64_t put = static_cast<TJpegStreamIO*>(ctx)->stream_.Write(buf, static_cast<int64_t>(n));
    // 0 here makes the destination report a short write.
    return put > 0 ? static_cast<size_t>(put) : 0;
  } catch (...) {
    return 0;
  }
}

void TJpegStreamIO::Fail(void* ctx, const char* why) noexcept { SetAborting(static_cast<TJpegStreamIO*>(ctx)->progress_, why); }
