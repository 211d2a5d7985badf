// Test helper built against libtiff: writes the fixtures the TIFF tests compare against and
// reads pages back through libtiff's RGBA interface, so expectations come from the reference
// library rather than from our own code.
//
//   tiff_fixture write OUT key=value... < samples   pixel samples as TIFF stores them
//                                                    (contiguous or plane after plane,
//                                                    rows padded to bytes, native order;
//                                                    raw=1: one strip as stored, e.g. YCbCr
//                                                    data units)
//   tiff_fixture rgba IN PAGE OUT                     8-byte header (w, h) + RGBA rows, top first
//   tiff_fixture randfax OUT PAGES SEED SCHEME        random bilevel pages; OUT.raw gets the
//                                                    packed rows (1 = black) of every page
#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Splits a comma list, e.g. "4,2" gives {4, 2}; stoul throws on a part that is not a number.
std::vector<uint32_t> Numbers(const std::string& s) {
  std::vector<uint32_t> out;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, ',')) out.push_back(static_cast<uint32_t>(std::stoul(part)));
  return out;
}

int Write(const std::string& path, const std::map<std::string, std::string>& kv) {
  // Returns the first number of the key's value, or `def` when the key is absent.
  auto get = [&](const char* k, uint32_t def) { auto it = kv.find(k); return it == kv.end() ? def : Numbers(it->second)[0]; };
  const uint32_t w = get("w", 1), h = get("h", 1), spp = get("spp", 1), bps = get("bps", 8);
  const uint32_t planar = get("planar", 1), comp = get("comp", 1);
  const bool big = get("big", 0) != 0;
  // Mode "w8" makes libtiff write a BigTIFF file.
  TIFF* t = TIFFOpen(path.c_str(), big ? "w8" : "w");
  if (t == nullptr) return 1;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bps);
  // Defaults are SampleFormat 1 (unsigned integer) and Photometric 1 (min-is-black).
  TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, get("fmt", 1));
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, get("photo", 1));
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, planar);
  TIFFSetField(t, TIFFTAG_COMPRESSION, comp);
  TIFFSetField(t, TIFFTAG_FILLORDER, get("fill", 1));
  // The predictor tag is written only when a value other than 1 is asked for.
  if (get("pred", 1) != 1) TIFFSetField(t, TIFFTAG_PREDICTOR, get("pred", 1));
  if (kv.count("extra")) {
    std::vector<uint32_t> e = Numbers(kv.at("extra"));
    std::vector<uint16_t> e16(e.begin(), e.end());
    // libtiff takes ExtraSamples as a count and a uint16 array, hence the conversion.
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(e16.size()), e16.data());
  }
  if (kv.count("subs")) {
    std::vector<uint32_t> s = Numbers(kv.at("subs"));
    TIFFSetField(t, TIFFTAG_YCBCRSUBSAMPLING, s[0], s[1]);
  }
  if (comp == COMPRESSION_JPEG) {
    TIFFSetField(t, TIFFTAG_JPEGQUALITY, static_cast<int>(get("quality", 90)));
    if (get("photo", 1) == PHOTOMETRIC_YCBCR) TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  if (get("photo", 1) == PHOTOMETRIC_PALETTE) {
    // A palette of 2^bps entries whose values come from fixed formulas, wrapped to 16 bits by the
    // casts, so each index maps to a distinct, repeatable colour.
    const size_t n = size_t{1} << bps;
    std::vector<uint16_t> r(n), g(n), b(n);
    for (size_t i = 0; i < n; ++i) {
      r[i] = static_cast<uint16_t>(i * 40503u);
      g[i] = static_cast<uint16_t>(65535u - i * 9973u);
      b[i] = static_cast<uint16_t>(i * i * 257u);
    }
    TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
  }
  // All of standard input is taken as the sample bytes.
  const std::vector<char> data((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  const uint32_t planes = planar == 2 ? spp : 1;
  // Planar 2 stores one sample per pixel in each of spp planes; contiguous stores spp samples per
  // pixel in one plane.
  const uint32_t perPixel = planar == 2 ? 1 : spp;
  // Bytes per row of one plane, e.g. w = 5, three contiguous 4-bit samples: (60 + 7) / 8 = 8.
  const size_t rowBytes = (size_t{w} * perPixel * bps + 7) / 8;
  if (get("raw", 0) != 0) {  // the bytes are one strip in its stored layout (YCbCr data units)
    // A raw strip covers the whole image height, so its bytes go out as strip 0 unchanged.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
    if (TIFFWriteEncodedStrip(t, 0, const_cast<char*>(data.data()), static_cast<tmsize_t>(data.size())) < 0) return 1;
  } else if (kv.count("tile")) {
    std::vector<uint32_t> tile = Numbers(kv.at("tile"));
    TIFFSetField(t, TIFFTAG_TILEWIDTH, tile[0]);
    TIFFSetField(t, TIFFTAG_TILELENGTH, tile[1]);
    const size_t tileRow = (size_t{tile[0]} * perPixel * bps + 7) / 8;
    std::vector<char> buf(tileRow * tile[1]);
    for (uint32_t p = 0; p < planes; ++p)
      for (uint32_t ty = 0; ty < h; ty += tile[1])
        for (uint32_t tx = 0; tx < w; tx += tile[0]) {
          // Cleared for each tile so areas past the right or bottom edge are zero.
          std::fill(buf.begin(), buf.end(), 0);
          for (uint32_t y = 0; y < tile[1] && ty + y < h; ++y) {
            // Copies whole bytes; tests use tile widths whose rows are whole bytes.
            const size_t from = size_t{p} * rowBytes * h + size_t{ty + y} * rowBytes + size_t{tx} * perPixel * bps / 8;
            // Clamps the copy at the right edge, where the tile extends past the image.
            const size_t n = std::min(tileRow, rowBytes - size_t{tx} * perPixel * bps / 8);
            std::memcpy(buf.data() + y * tileRow, data.data() + from, n);
          }
          if (TIFFWriteTile(t, buf.data(), tx, ty, 0, static_cast<uint16_t>(p)) < 0) return 1;
        }
  } else {
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, get("rps", h));
    // Exit status 3 means standard input held fewer bytes than the image needs.
    if (data.size() < rowBytes * h * planes) return 3;
    for (uint32_t p = 0; p < planes; ++p)
      for (uint32_t y = 0; y < h; ++y)
        if (TIFFWriteScanline(t, const_cast<char*>(data.data()) + (size_t{p} * h + y) * rowBytes, y,
                              static_cast<uint16_t>(p)) < 0)
          return 1;
  }
  TIFFClose(t);
  return 0;
}

int Rgba(const char* path, int page, const char* out) {
  TIFF* t = TIFFOpen(path, "r");
  if (t == nullptr || !TIFFSetDirectory(t, static_cast<tdir_t>(page))) return 1;
  uint32_t w = 0, h = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  std::vector<uint32_t> px(size_t{w} * h);
  // Top-left orientation puts rows top first; the final 0 lets libtiff keep going past errors
  // rather than stop.
  if (!TIFFReadRGBAImageOriented(t, w, h, px.data(), ORIENTATION_TOPLEFT, 0)) return 2;
  FILE* f = std::fopen(out, "wb");
  if (f == nullptr) return 1;
  const uint32_t head[2] = {w, h};
  // The header is two 32-bit words in native byte order: width, then height.
  std::fwrite(head, 4, 2, f);
  for (uint32_t v : px) {
    const uint8_t c[4] = {static_cast<uint8_t>(TIFFGetR(v)), static_cast<uint8_t>(TIFFGetG(v)),
                          static_cast<uint8_t>(TIFFGetB(v)), static_cast<uint8_t>(TIFFGetA(v))};
    std::fwrite(c, 1, 4, f);
  }
  std::fclose(f);
  TIFFClose(t);
  return 0;
}

// A page with what scans have: blocks, thin strokes, isolated dots, runs touching both edges.
void RandomPage(std::mt19937& rng, uint32_t w, uint32_t h, std::vector<uint8_t>& rows) {
  const size_t rb = (w + 7) / 8;
  rows.assign(rb * h, 0);
  auto set = [&](uint32_t x, uint32_t y) { rows[y * rb + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); };
  const int shapes = static_cast<int>(rng() % 12);
  for (int s = 0; s < shapes; ++s) {
    const uint32_t x0 = rng() % w, y0 = rng() % h;
    // Half the shapes are at most 4 pixels wide; the rest can span the full width.
    const uint32_t span = rng() % 2 ? 4 : w;
    const uint32_t x1 = std::min<uint32_t>(w, x0 + 1 + rng() % span), y1 = std::min<uint32_t>(h, y0 + 1 + rng() % h);
    const uint32_t kind = rng() % 3;
    for (uint32_t y = y0; y < y1; ++y)
      for (uint32_t x = x0; x < x1; ++x)
        if (kind == 0 || (kind == 1 && (x + y) % 3 == 0) || (kind == 2 && rng() % 4 == 0)) set(x, y);
  }
  if (rng() % 4 == 0)  // noise all over
    for (uint32_t i = 0; i < w * h / 9; ++i) set(rng() % w, rng() % h);
  if (rng() % 5 == 0)  // a row black to the right edge
    for (uint32_t x = rng() % w; x < w; ++x) set(x, rng() % h);
}

int RandFax(const std::string& path, int pages, unsigned seed, const std::string& scheme) {
  TIFF* t = TIFFOpen(path.c_str(), "w");
  FILE* raw = std::fopen((path + ".raw").c_str(), "wb");
  if (t == nullptr || raw == nullptr) return 1;
  std::mt19937 rng(seed);
  std::vector<uint8_t> rows;
  for (int p = 0; p < pages; ++p) {
    const uint32_t r = rng() % 10;
    // Width is up to 300 for 6 draws in 10, up to 2600 for 3, and up to 7000 for 1; height is 1 to
    // 40.
    const uint32_t w = 1 + rng() % (r < 6 ? 300 : r < 9 ? 2600 : 7000), h = 1 + rng() % 40;
    RandomPage(rng, w, h, rows);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    // Min-is-white, so a 1 bit is black, the same sense as the .raw file.
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    // Two pages in three are a single strip; the rest get a random strip height.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rng() % 3 ? h : 1 + rng() % h);
    if (scheme == "g4") {
      TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    } else if (scheme == "mh") {
      TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTRLE);
    } else {
      TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
      uint32_t opt = 0;
      if (scheme.find("2d") != std::string::npos) opt |= GROUP3OPT_2DENCODING;
      if (scheme.find("fill") != std::string::npos) opt |= GROUP3OPT_FILLBITS;
      TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, opt);
    }
    // Some fax programs write T.4 rows without EOLs; libtiff learns of it only by this setting.
    if (scheme.find("noeol") != std::string::npos) TIFFSetField(t, TIFFTAG_FAXMODE, FAXMODE_NOEOL);
    if (scheme.find("lsb") != std::string::npos) TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    for (uint32_t y = 0; y < h; ++y)
      if (TIFFWriteScanline(t, rows.data() + y * ((w + 7) / 8), y, 0) < 0) return 1;
    // Ends the current page so the next loop pass starts a new directory.
    if (!TIFFWriteDirectory(t)) return 1;
    // The raw rows are appended in page order, matching how the reader test walks them.
    std::fwrite(rows.data(), 1, rows.size(), raw);
  }
  TIFFClose(t);
  std::fclose(raw);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A null handler silences libtiff's warnings.
  TIFFSetWarningHandler(nullptr);
  if (argc >= 3 && std::string(argv[1]) == "write") {
    std::map<std::string, std::string> kv;
    for (int i = 3; i < argc; ++i) {
      const std::string a = argv[i];
      const size_t eq = a.find('=');
      // Arguments without '=' are ignored.
      if (eq != std::string::npos) kv[a.substr(0, eq)] = a.substr(eq + 1);
    }
    return Write(argv[2], kv);
  }
  if (argc == 5 && std::string(argv[1]) == "rgba") return Rgba(argv[2], std::atoi(argv[3]), argv[4]);
  if (argc == 6 && std::string(argv[1]) == "randfax")
    return RandFax(argv[2], std::atoi(argv[3]), static_cast<unsigned>(std::atoi(argv[4])), argv[5]);
  std::cerr << "usage: tiff_fixture write|rgba|randfax ...\n";
  // Exit status 64 signals an unknown command or a wrong argument count.
  return 64;
}
