// Files we write, read back by independent decoders: Pillow and netpbm's bmptopnm.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>

#include "tests/codec_bmp/bmp_test_util.h"
#include "tests/common/test_util.h"

namespace {

// Both probes run through the shell and count only a zero exit status as present; the tests that
// use them skip instead of failing when the tool is absent.
bool HavePillow() { return std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0; }
bool HaveBmptopnm() { return std::system("command -v bmptopnm >/dev/null 2>&1") == 0; }

// Reads a binary PPM (P6), PGM (P5), both with maxval 255, or PBM (P4) into RGB triples.
bool ReadPnm(const std::string& path, int& w, int& h, std::vector<TIERGB>& px) {
  std::ifstream f(path, std::ios::binary);
  std::string magic;
  int maxval = 1;
  f >> magic >> w >> h;
  if (magic != "P4") f >> maxval;
  // Consumes the single whitespace byte that ends the header, so the next read starts at the first
  // raster byte.
  f.get();
  if (!f || (magic != "P6" && magic != "P5" && magic != "P4") || maxval != 255) return false;
  px.assign(static_cast<size_t>(w) * h, TIERGB{});
  if (magic == "P5") {
    for (auto& p : px) {
      const auto v = static_cast<uint8_t>(f.get());
      p = CreateRGB(v, v, v);
    }
  } else if (magic == "P6") {
    for (auto& p : px) {
      uint8_t rgb[3];
      f.read(reinterpret_cast<char*>(rgb), 3);
      p = CreateRGB(rgb[0], rgb[1], rgb[2]);
    }
  } else {
    // PBM rows are padded to whole bytes: a 45-pixel row takes (45 + 7) / 8 = 6 bytes.
    const int rowBytes = (w + 7) / 8;
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    for (int y = 0; y < h; ++y) {
      f.read(reinterpret_cast<char*>(row.data()), rowBytes);
      for (int x = 0; x < w; ++x) {
        // The most significant bit is the leftmost pixel: x = 9 reads byte 1 with the mask 0x80 >>
        // 1 = 0x40.
        const bool black = row[x >> 3] & (0x80 >> (x & 7));  // PBM: 1 is black
        px[static_cast<size_t>(y) * w + x] = black ? CreateRGB(0, 0, 0) : CreateRGB(255, 255, 255);
      }
    }
  }
  // False if any read ran past the end of the file, so a short raster fails instead of passing
  // with zeroed pixels.
  return static_cast<bool>(f);
}

// Pairs a written file with the picture that a correct decoder must produce from it.
struct Written {
  std::string path;
  std::unique_ptr<TIEBitmap> picture;  // what the file should show
};

// Writes one 45 x 13 file of the given depth, header kind and compression, then decodes those
// bytes with the codec itself to build the expected picture.
Written WriteCase(const std::string& dir, int bits, int kind, int rle) {
  std::unique_ptr<TIEBitmap> src;
  if (bits == 8) {
    src = std::make_unique<TIEBitmap>();
    src->Allocate(45, 13, ibf24RGB);
    // For 8 bits the source is grey: all three bytes of a pixel get ((x / 4) * 23 + y * 7) & 255,
    // e.g. 53 at x = 8, y = 1.
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 45; ++x) std::memset(src->ScanLine(y) + 3 * x, ((x / 4) * 23 + y * 7) & 255, 3);
  } else {
    src = BlockImage(45, 13, bits == 1 ? 2 : bits == 4 ? 16 : 250, 4);
  }
  TIOParamsVals params(nullptr);
  // 24 bits is three 8-bit samples; the other depths are one sample of that many bits.
  params.BitsPerSample = bits == 24 ? 8 : bits;
  params.SamplesPerPixel = bits == 24 ? 3 : 1;
  params.BmpHeaderKind = static_cast<uint8_t>(kind);
  params.BmpCompression = static_cast<uint8_t>(rle);
  const std::string bytes = WriteBmpBytes(*src, params);
  Written w;
  // Each combination gets its own name, e.g. bits 4, kind 2, rle 1 gives b4k2r1.bmp.
  w.path = dir + "/b" + std::to_string(bits) + "k" + std::to_string(kind) + "r" + std::to_string(rle) + ".bmp";
  std::ofstream(w.path, std::ios::binary) << bytes;
  // Our own reading of the file is the expected picture (two-colour 1-bit files keep their colours).
  BmpResult r = ReadBmpBytes(bytes);
  EXPECT_FALSE(r.aborting);
  // A 1-bit decode is mapped back through params' colour map: white pixels take entry 1 and all
  // others entry 0.
  if (r.bitmap->PixelFormat() == ibf1Bit) {
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 45; ++x) {
        const TIERGB c = r.bitmap->GetPixelRGB(x, y) == CreateRGB(255, 255, 255) ? params.ColorMap[1] : params.ColorMap[0];
        std::memcpy(src->ScanLine(y) + 3 * x, &c, 3);
      }
  } else {
    // Palette output shows the quantizer's colours; 24-bit shows the source itself.
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 45; ++x) {
        const TIERGB c = r.bitmap->GetPixelRGB(x, y);
        std::memcpy(src->ScanLine(y) + 3 * x, &c, 3);
      }
  }
  w.picture = std::move(src);
  return w;
}

// Requires the same size, then checks every pixel; the post-increment reports only the first three
// mismatches while bad still counts them all for the final check.
void ExpectSame(const Written& w, const std::string& pnm, const std::string& tool) {
  int pw = 0, ph = 0;
  std::vector<TIERGB> px;
  ASSERT_TRUE(ReadPnm(pnm, pw, ph, px)) << tool << " could not read " << w.path;
  ASSERT_EQ(pw, w.picture->Width());
  ASSERT_EQ(ph, w.picture->Height());
  int bad = 0;
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) {
      const TIERGB want = w.picture->GetPixelRGB(x, y);
      if (!(px[static_cast<size_t>(y) * pw + x] == want) && bad++ < 3)
        ADD_FAILURE() << tool << ": " << w.path << " differs at " << x << "," << y;
    }
  EXPECT_EQ(bad, 0) << w.path;
}

}  // namespace

TEST(BmpInterop, PillowReadsWhatWeWrite) {
  if (!HavePillow()) GTEST_SKIP() << "Pillow (python3-pil) is not installed";
  const std::string dir = MakeTempDir("bmp-pil");
  std::vector<Written> files;
  // 4 depths x 3 header kinds x 2 compression settings make 24 files, all converted by one Python
  // run.
  for (int bits : {1, 4, 8, 24})
    for (int kind : {1, 2, 3})
      for (int rle : {0, 1}) files.push_back(WriteCase(dir, bits, kind, rle));
  // Each file is converted to RGB and saved beside it as .ppm, which Pillow writes as P6.
  std::string script = "import sys\nfrom PIL import Image\nfor p in sys.argv[1:]:\n"
                       "    Image.open(p).convert('RGB').save(p + '.ppm')\n";
  std::ofstream(dir + "/conv.py") << script;
  std::string cmd = "/usr/bin/python3 " + dir + "/conv.py";
  for (const auto& w : files) cmd += " " + w.path;
  // A nonzero exit from the conversion stops the test before any comparison.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  for (const auto& w : files) ExpectSame(w, w.path + ".ppm", "Pillow");
}

TEST(BmpInterop, BmptopnmReadsWhatWeWrite) {
  if (!HaveBmptopnm()) GTEST_SKIP() << "netpbm's bmptopnm is not installed";
  const std::string dir = MakeTempDir("bmp-pnm");
  // bmptopnm reads the Windows 3 and OS/2 1 headers; it has no run-length decoder.
  for (int bits : {1, 4, 8, 24})
    for (int kind : {1, 2}) {
      Written w = WriteCase(dir, bits, kind, 0);
      const std::string out = w.path + ".pnm";
      // The PNM goes to stdout, redirected into the .pnm file; stderr is discarded.
      const std::string cmd = "bmptopnm " + w.path + " > " + out + " 2>/dev/null";
      ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
      ExpectSame(w, out, "bmptopnm");
    }
}
