// zxtool's view of multi-frame files: every frame of a GIF, TIFF or AVI read through the
// multi-image I/O component into a hidden thumbnail grid.
#pragma once
#include <string>
#include <vector>

class TIEBitmap;
class TIOParamsVals;

struct TFrameInfo {
  int Index = 0;
  int DelayTime = 0;  // milliseconds
  int Width = 0;
  int Height = 0;
};

// ".gif", ".tif", ".tiff" or ".avi".
bool IsMultiFrameName(const std::string& file);
bool IsVideoName(const std::string& file);

struct TFramesRead {
  std::vector<TFrameInfo> Frames;
  bool Aborting = false;
  std::string Reason;
};

// Reads every frame. With first, the first frame's parameters are copied into it; with
// frame, frame number index is copied into it (false when there is no such frame).
bool ReadFrames(const std::string& file, TFramesRead& out, TIOParamsVals* first, int index, TIEBitmap* frame);
// The "Frames" member: [{"Index": i, "DelayTime": ms, "Width": w, "Height": h}, ...].
std::string FramesJson(const std::vector<TFrameInfo>& frames);
