#include "tools/pam_writer.h"

#include <string>
#include <vector>

#include "codecs/common/byte_reader.h"
#include "codecs/common/rgb_rows.h"
#include "image/ie_bitmap.h"
#include "platform/errors.h"
#include "platform/replace_file_stream.h"

namespace {

// One bitmap row as red, green, blue tuples, `depth` bytes apart.
void RgbRow(TIEBitmap& b, int y, uint8_t* out, int depth) {
  const int w = b.Width();
  const uint8_t* s = b.ScanLine(y);
  switch (b.PixelFormat()) {
    case ibf24RGB:
      if (depth == 3) {
        IESwapRedBlueRow(s, out, w);
        break;
      }
      for (int x = 0; x < w; ++x, s += 3, out += depth) {
        out[0] = s[2];
        out[1] = s[1];
        out[2] = s[0];
      }
      break;
    case ibf1Bit:
      for (int x = 0; x < w; ++x, out += depth)
        out[0] = out[1] = out[2] = ((s[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
      break;
    default:  // the formats codecs never deliver: through the bitmap's own conversion
      for (int x = 0; x < w; ++x, out += depth) {
        const TIERGB c = b.GetPixelRGB(x, y);
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
      }
      break;
  }
}

}  // namespace

bool WritePam(TIEBitmap& b, const std::string& path) {
  try {
    // Written beside its name and put in place only when complete: a failed dump leaves no
    // partial file, and an existing one keeps its contents.
    TReplaceFileStream file(path);
    TByteWriter out(file);
    // A mask known to be fully opaque (readers of formats with transparency may make one) is
    // no alpha worth writing.
    TIEBitmap* alpha = b.HasAlphaChannel() && !b.AlphaChannel()->AllMaximum() ? b.AlphaChannel() : nullptr;
    const int w = b.Width(), h = b.Height(), depth = alpha ? 4 : 3;
    const std::string head = "P7\nWIDTH " + std::to_string(w) + "\nHEIGHT " + std::to_string(h) + "\nDEPTH " +
                             std::to_string(depth) + "\nMAXVAL 255\nTUPLTYPE " + (alpha ? "RGB_ALPHA" : "RGB") +
                             "\nENDHDR\n";
    out.Write(head.data(), head.size());
    std::vector<uint8_t> row(static_cast<size_t>(w) * depth);
    for (int y = 0; y < h && out.Ok(); ++y) {
      RgbRow(b, y, row.data(), depth);
      if (alpha != nullptr) {
        const uint8_t* a = alpha->ScanLine(y);
        for (int x = 0; x < w; ++x) row[static_cast<size_t>(x) * 4 + 3] = a[x];
      }
      out.Write(row.data(), row.size());
    }
    if (!out.Flush()) return false;
    file.Commit();
    return true;
  } catch (const EFileSystemError&) {
    return false;
  }
}
