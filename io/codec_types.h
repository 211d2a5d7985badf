// The calling convention shared by the I/O component and every codec: the progress and
// abort record, the reader/writer/probe shapes of registry entries, and the LZW plug-ins.
#pragma once
#include <cmath>
#include <cstdint>
#include <functional>

#include "image/ie_progress.h"

class TStream;
class TIEBitmap;
class TIOParamsVals;


// One per operation, built on the caller's stack and handed to the codec by reference.
struct TProgressRec {
  TIEProgressEvent fOnProgress;  // empty: no reporting
  void* Sender = nullptr;        // the I/O component
  // Free for the codec (typically units done and units total).
  int32_t val = 0;
  int32_t tot = 0;
  int32_t aux = 0;
  double per = 0;                // 100 / units the codec will report
  bool* Aborting = nullptr;      // the component's flag; may be null for parameter-only work
  // The first failure of this operation, for tests and tools; null while none occurred.
  const char* Reason = nullptr;
};

// True once the flag is set (by a codec or the user's handler) or a failure was recorded,
// so a codec without a flag to point at still stops.
inline bool Aborted(const TProgressRec& rec) {
  return (rec.Aborting != nullptr && *rec.Aborting) || rec.Reason != nullptr;
}

// Sets the flag; the first reason is kept so the root cause is not overwritten by its effects.
inline void SetAborting(TProgressRec& rec, const char* reason = "aborted") {
  if (rec.Aborting != nullptr) *rec.Aborting = true;
  if (rec.Reason == nullptr) rec.Reason = reason != nullptr ? reason : "aborted";
}

// Fires the event, when set, with trunc(unitsDone * per).
inline void ReportProgress(TProgressRec& rec, int unitsDone) {
  if (rec.fOnProgress) rec.fOnProgress(rec.Sender, static_cast<int>(std::trunc(unitsDone * rec.per)));
}

// Routine shapes of registry entries; readers and writers report failure through the record.
using TIEReadProc = void (*)(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, bool paramsOnly,
                             TProgressRec& progress);
using TIEWriteProc = void (*)(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params,
                              TProgressRec& progress);
using TIEProbeProc = bool (*)(TStream& stream);

// TIFF LZW decoding of one row. Called once per row with the same input (the start of the
// strip's compressed data) and its byte count, which bounds every read of the plug-in; the
// plug-in keeps its place in *stateRef. Answers rowBytes decoded bytes owned by the state, or
// null on failure. A closing call with null input and 0 bytes releases the state.
using TTiffLzwDecompressFunc = const uint8_t* (*)(const uint8_t* input, int64_t inputBytes, int rowBytes,
                                                  void** stateRef);
// TIFF LZW encoding: appends the compressed form of one row to the stream. The closing call
// with a null row and 0 bytes flushes and releases *stateRef.
using TTiffLzwCompressFunc = void (*)(const uint8_t* row, int rowBytes, TStream& stream, void** stateRef);
// GIF image data from the stream position (code-size byte, sub-blocks, terminator) into
// width * height indices in display order, undoing interlacing when asked; leaves the stream
// after the image data. Answers how many indices it stored: fewer than width * height means
// the data ended early or was damaged.
using TGifLzwDecompressFunc = int64_t (*)(TStream& stream, int height, int width, uint8_t* indices,
                                          bool interlaced);
// Writes the GIF image data (code-size byte, sub-blocks, terminator) for width * height indices
// given in display order, interlacing the rows when asked.
using TGifLzwCompressFunc = void (*)(TStream& stream, int height, int width, int bitsPerPixel,
                                     const uint8_t* indices, bool interlaced);

// Process-wide LZW plug-ins copied into each parameters record on reset; null at start.
extern TGifLzwDecompressFunc DefaultGifLzwDecompress;
extern TGifLzwCompressFunc DefaultGifLzwCompress;
extern TTiffLzwDecompressFunc DefaultTiffLzwDecompress;
extern TTiffLzwCompressFunc DefaultTiffLzwCompress;
