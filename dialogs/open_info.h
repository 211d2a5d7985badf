// The texts the open dialog shows about a file: format, size in pixels, colours,
// resolution, file size and the memory the picture will take.
#pragma once
#include <cstdint>
#include <string>

#include "io/msg_language.h"

class TIOParamsVals;

struct TIEPreviewInfo {
  std::string InfoLabel1;  // format description
  std::string InfoLabel2;  // file and memory size
  std::string PicLabel1;   // size line
  std::string PicLabel2;   // colour line
  std::string PicLabel3;   // resolution line
};

// The texts for a parameters record of a file of fileSize bytes holding frames frames.
TIEPreviewInfo PreviewInfoText(const TIOParamsVals& params, int64_t fileSize, int frames, TMsgLanguage language);

// The pieces, for callers that need one line.
std::string ColourCountText(int samplesPerPixel, int bitsPerSample);
std::string ByteSizeText(int64_t bytes);
// n frames of width by height; 1-bit pictures (1 sample of 1 bit) take 1 bit a pixel, every
// other picture 24, in rows padded to 4 bytes.
int64_t PictureMemory(int width, int height, int frames, int samplesPerPixel, int bitsPerSample);
