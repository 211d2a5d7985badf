// Internal to the video reader: one decoded FFmpeg frame into a TIEBitmap.
#pragma once
extern "C" {
#include <libavutil/frame.h>
}

class TIEBitmap;
struct SwsContext;

// Bilevel frames (FFmpeg's mono formats, or a two-colour palette in a 1-bit stream) become
// 1-bit with 1 meaning white; every other frame 24-bit blue, green, red, reduced by area
// averaging to fit fitW x fitH when those are positive and the frame is larger. The scaler
// is created on first use and kept in *sws. False when the bitmap cannot be allocated.
bool IEAviFrameToBitmap(const AVFrame& frame, int bitCount, TIEBitmap& out, SwsContext** sws, int fitW = 0,
                        int fitH = 0);
