// Test videos written through libavformat: solid frames whose colour tells their index.
#pragma once
#include <string>

#include "image/ie_types.h"

enum class TTestVideo { Mjpeg, RawBgr24, RawPal8, RawRgb555, RawBgra, Mpeg4, H264 };

// The colour of frame i.
TIERGB TestFrameColor(int i);
// Writes n frames of w x h at fps frames per second; answers false when FFmpeg refused.
// Whether this FFmpeg has an encoder for the kind.
bool CanWriteTestVideo(TTestVideo kind);
bool WriteTestAvi(const std::string& path, TTestVideo kind, int w, int h, int n, int fps);
