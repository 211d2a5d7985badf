// Reading every frame of a video file's first video stream, in order (FFmpeg in place of
// the platform's AVI file interface).
#pragma once
#include <functional>
#include <string>

class TIEBitmap;

struct TIEAviStreamInfo {
  int frames = 0;     // frames the stream header announces (0: unknown)
  int delayMs = 0;    // Trunc(1000 * scale / rate)
  int width = 0;
  int height = 0;
  int bitCount = 24;  // bits per pixel of the stored frames: 1, 4, 8, 15, 16, 24 or 32
};

// Told once before the first frame; answers false to read nothing.
using TIEAviBeginFunc = std::function<bool(const TIEAviStreamInfo& info)>;
// Told for each frame (1-bit frames stay 1-bit, every other depth arrives 24-bit); answers
// false to stop.
using TIEAviFrameFunc = std::function<bool(int index, TIEBitmap& frame)>;

// With fitWidth and fitHeight positive, larger colour frames arrive reduced to fit them (a
// thumbnail store needs no more; decoding at full size and reducing later costs twice).

// Answers false with a reason when the file, its video stream or a frame cannot be read,
// when a frame would exceed the image size limits, or when the stream ends before the frames
// its header announced; frames delivered until then stay delivered.
bool IEReadAviFrames(const std::string& fileName, const TIEAviBeginFunc& begin, const TIEAviFrameFunc& frame,
                     std::string& reason, int fitWidth = 0, int fitHeight = 0);
