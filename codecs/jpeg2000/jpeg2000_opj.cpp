/*
 * Adapts a TStream to OpenJPEG's stream callbacks through a TOpjStreamBinding passed as user data,
 * and routes codec errors to a TOpjMessages flag. Reading callbacks stay inside the binding's
 * Start..End window, and offsets from OpenJPEG count from Start. An exception or short write sets
 * the binding's Failed flag instead of unwinding into C code. The binding and messages objects
 * must stay alive as long as the stream or codec pointing at them.
 */
#include "codecs/jpeg2000/jpeg2000_opj.h"

#include <algorithm>

#include "platform/stream.h"

namespace {

// The value a transfer callback returns when no bytes moved, whether from failure or from reaching
// the end.
constexpr OPJ_SIZE_T kFailedTransfer = static_cast<OPJ_SIZE_T>(-1);

TOpjStreamBinding& Of(void* data) { return *static_cast<TOpjStreamBinding*>(data); }

// C callbacks must not let an exception of the stream unwind through OpenJPEG.
OPJ_SIZE_T ReadProc(void* buffer, OPJ_SIZE_T count, void* data) {
  TOpjStreamBinding& b = Of(data);
  try {
    // Only bytes left before End are offered. At or past End, want is 0 and the read reports no
    // data. E.g. End 100, position 90, count 64 reads 10 bytes.
    const int64_t left = b.End - b.Stream->Position();
    const int64_t want = std::min<int64_t>(static_cast<int64_t>(count), std::max<int64_t>(left, 0));
    const int64_t got = want > 0 ? b.Stream->Read(buffer, want) : 0;
    return got > 0 ? static_cast<OPJ_SIZE_T>(got) : kFailedTransfer;
  } catch (...) {
    b.Failed = true;
    return kFailedTransfer;
  }
}

OPJ_SIZE_T WriteProc(void* buffer, OPJ_SIZE_T count, void* data) {
  TOpjStreamBinding& b = Of(data);
  try {
    // A short write counts as failure just as an exception does, so the caller sees Failed either
    // way.
    const int64_t put = b.Stream->Write(buffer, static_cast<int64_t>(count));
    if (put == static_cast<int64_t>(count)) return count;
  } catch (...) {
  }
  b.Failed = true;
  return kFailedTransfer;
}

// Reading skips stop at the window's end; writing skips may extend the output.
OPJ_OFF_T SkipProc(OPJ_OFF_T count, void* data, bool reading) {
  TOpjStreamBinding& b = Of(data);
  try {
    const int64_t here = b.Stream->Position();
    int64_t target = here + count;
    // A read-side skip is clamped into the window, so skipping past End lands on End and returns
    // the shorter distance actually moved.
    if (reading) target = std::clamp<int64_t>(target, b.Start, b.End);
    if (target < b.Start || b.Stream->Seek(target, soBeginning) != target) return -1;
    return target - here;
  } catch (...) {
    b.Failed = true;
    return -1;
  }
}
OPJ_OFF_T ReadSkipProc(OPJ_OFF_T count, void* data) { return SkipProc(count, data, true); }
OPJ_OFF_T WriteSkipProc(OPJ_OFF_T count, void* data) { return SkipProc(count, data, false); }

OPJ_BOOL SeekProc(OPJ_OFF_T offset, void* data, bool reading) {
  TOpjStreamBinding& b = Of(data);
  try {
    const int64_t target = b.Start + offset;
    // Offsets are relative to Start; a read-side seek beyond End is refused rather than clamped,
    // unlike a skip.
    if (offset < 0 || (reading && target > b.End)) return OPJ_FALSE;
    return b.Stream->Seek(target, soBeginning) == target ? OPJ_TRUE : OPJ_FALSE;
  } catch (...) {
    b.Failed = true;
    return OPJ_FALSE;
  }
}
OPJ_BOOL ReadSeekProc(OPJ_OFF_T offset, void* data) { return SeekProc(offset, data, true); }
OPJ_BOOL WriteSeekProc(OPJ_OFF_T offset, void* data) { return SeekProc(offset, data, false); }

void ErrorProc(const char*, void* data) { static_cast<TOpjMessages*>(data)->Failed = true; }
void QuietProc(const char*, void*) {}

}  // namespace

TOpjStream OpjReadStream(TOpjStreamBinding& binding) {
  TOpjStream s(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
  if (!s) return s;
  opj_stream_set_user_data(s.get(), &binding, nullptr);
  // The declared length is the window size, floored at 0 so it never wraps to a huge unsigned
  // value.
  opj_stream_set_user_data_length(s.get(), static_cast<OPJ_UINT64>(std::max<int64_t>(binding.End - binding.Start, 0)));
  opj_stream_set_read_function(s.get(), &ReadProc);
  opj_stream_set_skip_function(s.get(), &ReadSkipProc);
  opj_stream_set_seek_function(s.get(), &ReadSeekProc);
  return s;
}

TOpjStream OpjWriteStream(TOpjStreamBinding& binding) {
  TOpjStream s(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
  if (!s) return s;
  opj_stream_set_user_data(s.get(), &binding, nullptr);
  opj_stream_set_write_function(s.get(), &WriteProc);
  opj_stream_set_skip_function(s.get(), &WriteSkipProc);
  opj_stream_set_seek_function(s.get(), &WriteSeekProc);
  return s;
}

void OpjRouteMessages(opj_codec_t* codec, TOpjMessages& messages) {
  opj_set_error_handler(codec, &ErrorProc, &messages);
  // Only errors mark the operation as failed; warnings and information go to a handler that
  // ignores them.
  opj_set_warning_handler(codec, &QuietProc, nullptr);
  opj_set_info_handler(codec, &QuietProc, nullptr);
}
