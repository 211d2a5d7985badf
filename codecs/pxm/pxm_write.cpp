// Portable bitmap writing: P4, P5 or P6 with the comment lines in the header.
#include <memory>
#include <string>
#include <vector>

#include "codecs/common/byte_reader.h"
#include "codecs/common/working_bitmap.h"
#include "codecs/pxm/pxm_codec.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"

namespace {

// "\n# " + line + "\n" per comment; a line break inside a comment would end it early and turn
// the rest into header tokens, so breaks become spaces.
std::string CommentBlock(const std::vector<std::string>& comments) {
  std::string s;
  for (std::string line : comments) {
    for (char& c : line)
      if (c == '\n' || c == '\r') c = ' ';
    s += "\n# " + line + "\n";
  }
  return s;
}

}  // namespace

void WritePXM(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  const TIEBitmapFormat format = bitmap.PixelFormat();
  const bool p4 = format == ibf1Bit || (params.BitsPerSample == 1 && params.SamplesPerPixel == 1);
  if (!p4 && format != ibf24RGB) return;  // other bitmaps are not written
  if (!bitmap.HasStorage() || bitmap.Width() <= 0 || bitmap.Height() <= 0)
    return SetAborting(progress, "no image to write");
  const bool p5 = !p4 && params.BitsPerSample == 8 && params.SamplesPerPixel == 1;
  const int w = bitmap.Width(), h = bitmap.Height();

  std::unique_ptr<TIEBitmap> holder;
  TIERGB two[2];
  bool reduced = false;
  // A 24-bit image saved as P4 is reduced to one bit first rather than reinterpreted.
  TIEBitmap& work = p4 ? OneBitWorking(bitmap, holder, two, reduced) : bitmap;
  if (!work.HasStorage()) return SetAborting(progress, "cannot convert the image to one bit");

  const std::string header = std::string(p4 ? "P4 " : p5 ? "P5 " : "P6 ") + CommentBlock(params.PxmComments) +
                             std::to_string(w) + " " + std::to_string(h) + (p4 ? "" : " 255") + "\n";
  TByteWriter out(stream);
  out.Write(header.data(), header.size());
  const size_t rowBytes = p4 ? static_cast<size_t>((w + 7) / 8) : static_cast<size_t>(w) * (p5 ? 1 : 3);
  std::vector<uint8_t> row(rowBytes);
  progress.per = 100.0 / h;
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = work.ScanLine(y);
    if (p4) {
      for (size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(~src[i]);
      if (w & 7) row[rowBytes - 1] &= static_cast<uint8_t>(0xFF00 >> (w & 7));
    } else if (p5) {
      for (int x = 0; x < w; ++x, src += 3) row[x] = static_cast<uint8_t>((21 * src[2] + 71 * src[1] + 8 * src[0]) / 100);
    } else {
      for (int x = 0; x < w; ++x, src += 3) row[3 * x] = src[2], row[3 * x + 1] = src[1], row[3 * x + 2] = src[0];
    }
    out.Write(row.data(), rowBytes);
    ReportProgress(progress, y + 1);
    if (!out.Ok()) return SetAborting(progress, "short write");
    if (Aborted(progress)) return;
  }
  if (!out.Flush()) SetAborting(progress, "short write");
}
