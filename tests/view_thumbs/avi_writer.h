// Test videos written through libavformat: solid frames whose colour tells their index.
#pragma once
#include <string>

#include "image/ie_types.h"

enum class TTestVideo { Mjpeg, RawBgr24, RawPal8, Mpeg4 };

// The colour of frame i.
TIERGB TestFrameColor(int i);
// Writes n frames of w x h at fps frames per second; answers false when FFmpeg refused.
bool WriteTestAvi(const std::string& path, TTestVideo kind, int w, int h, int n, int fps);
