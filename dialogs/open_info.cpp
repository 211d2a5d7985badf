/*
 * Turns a file's parameter record into the preview's label texts: the colour count from samples
 * and bits per sample, byte sizes in bytes or kilobytes, and the memory estimate of PictureMemory,
 * combined by PreviewInfoText.
 */
#include "dialogs/open_info.h"

#include "dialogs/word_table.h"
#include "io/file_types.h"
#include "io/io_params.h"

namespace {
constexpr int kWordColors = 58;
}

std::string ColourCountText(int s, int b) {
  // Four 8-bit samples give 16777216, not 2^32; three of 8 bits give "16777216" too, 1 of 8 gives
  // "256".
  if (s == 4 && b == 8) return "16777216";
  const int bits = s * b;
  // Counts from 2^32 up do not fit the 32-bit number the text is made from; they are
  // written as powers, as 48-bit colour is.
  if (bits >= 32 || (s == 3 && b == 16)) return "2^" + std::to_string(bits);
  if (bits < 0) return "0";
  return std::to_string(uint64_t{1} << bits);
}

std::string ByteSizeText(int64_t bytes) {
  // Kilobytes are truncated: 1023 gives "1023 bytes", 1536 gives "1 Kb".
  return bytes > 1023 ? std::to_string(bytes / 1024) + " Kb" : std::to_string(bytes) + " bytes";
}

int64_t PictureMemory(int width, int height, int frames, int s, int b) {
  const int64_t depth = (s == 1 && b == 1) ? 1 : 24;
  // A 100-pixel row takes 300 bytes at 24 bits ((2400 + 31) / 32 * 4) and 16 bytes at 1 bit.
  const int64_t rowLen = ((int64_t{width} * depth + 31) / 32) * 4;
  return int64_t{frames} * height * rowLen;
}

TIEPreviewInfo PreviewInfoText(const TIOParamsVals& p, int64_t fileSize, int frames, TMsgLanguage language) {
  const bool jpeg = p.FileType == ftJPEG;
  // For JPEG the original size is shown, not the size the file was loaded at.
  const int w = jpeg ? p.JpegOriginalWidth : p.Width;
  const int h = jpeg ? p.JpegOriginalHeight : p.Height;
  const int s = p.SamplesPerPixel, b = p.BitsPerSample;
  TIEPreviewInfo info;
  info.PicLabel1 = std::to_string(w) + " x " + std::to_string(h) + " pixel";
  if (frames > 1) info.PicLabel1 += " , " + std::to_string(frames) + " frames";
  info.PicLabel3 = std::to_string(p.DpiX) + " x " + std::to_string(p.DpiY) + " dpi";
  info.PicLabel2 = ColourCountText(s, b) + " " + GetWord(kWordColors, language) + " (" + std::to_string(s * b) + " bit)";
  info.InfoLabel2 = "File: " + ByteSizeText(fileSize) + "   Mem: " + ByteSizeText(PictureMemory(w, h, frames, s, b));
  info.InfoLabel1 = p.FormatDescription();
  return info;
}
