/*
 * Test helpers that move JPEG 2000 data through memory streams and compare the results. DecodeJ2k
 * and EncodeJ2k wrap the codec's ReadJ2000 and WriteJ2000 around a TJ2kRun, so every run keeps its
 * own parameters, abort flag and progress record. OpjEncode builds reference files with OpenJPEG
 * directly, and OpjInfo reads their headers back the same way, so the codec can be checked against
 * an independent reader and writer. PixelRGB, MaxDifferenceRGB and WritePpm all read 24-bit rows
 * as B, G, R bytes. The shell and PNM helpers let tests run external tools and load what those
 * tools write.
 */
#include "tests/codec_jpeg2000/j2k_test_util.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "codecs/jpeg2000/jpeg2000_opj.h"
#include "platform/stream.h"

// Byte 0 (read as blue by PixelRGB) ramps 0..255 across the width, byte 1 ramps down the height,
// and byte 2 mixes both so that no two channels are equal.
void FillPattern(TIEBitmap& b, int w, int h) {
  b.Allocate(w, h, ibf24RGB);
  for (int y = 0; y < h; ++y) {
    uint8_t* p = b.ScanLine(y);
    for (int x = 0; x < w; ++x, p += 3) {
      // The divisor falls back to 1 when there is a single column, so w = 1 gives byte 0 = 0
      // instead of dividing by zero.
      p[0] = static_cast<uint8_t>((x * 255) / (w > 1 ? w - 1 : 1));
      p[1] = static_cast<uint8_t>((y * 255) / (h > 1 ? h - 1 : 1));
      p[2] = static_cast<uint8_t>((x * 7 + y * 13) & 255);
    }
  }
}

void DecodeJ2k(const std::string& bytes, TJ2kRun& run, bool paramsOnly) {
  // The stream only views the string's bytes, so bytes must outlive the read.
  TMemoryViewStream s(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  ReadJ2000(s, run.bitmap, *run.params, paramsOnly, run.progress);
}

std::string EncodeJ2k(TJ2kRun& run, TIEBitmap& bitmap, TIEJ2kFormat format) {
  TMemoryStream out;
  WriteJ2000(out, bitmap, *run.params, format, run.progress);
  // A refused write leaves the stream empty, as TinyImagesAndRefusedFormats expects, and the empty
  // check then skips the ReadBuffer call.
  std::string bytes(static_cast<size_t>(out.Size()), '\0');
  out.SetPosition(0);
  if (!bytes.empty()) out.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

std::string OpjEncode(int w, int h, const std::vector<TTestComponent>& comps, OPJ_COLOR_SPACE space,
                      OPJ_CODEC_FORMAT codec, int x0, int y0) {
  // Each component gets its own grid: origin ceil(x0 / dx) and extent ceil((x0 + w) / dx) minus
  // that origin; for example x0 = 3, w = 6, dx = 2 gives origin 2 and 5 - 2 = 3 samples.
  std::vector<opj_image_cmptparm_t> geometry(comps.size());
  for (size_t i = 0; i < comps.size(); ++i) {
    opj_image_cmptparm_t& g = geometry[i];
    g = {};
    g.dx = static_cast<OPJ_UINT32>(comps[i].dx);
    g.dy = static_cast<OPJ_UINT32>(comps[i].dy);
    g.x0 = static_cast<OPJ_UINT32>((x0 + comps[i].dx - 1) / comps[i].dx);
    g.y0 = static_cast<OPJ_UINT32>((y0 + comps[i].dy - 1) / comps[i].dy);
    g.w = static_cast<OPJ_UINT32>((x0 + w + comps[i].dx - 1) / comps[i].dx) - g.x0;
    g.h = static_cast<OPJ_UINT32>((y0 + h + comps[i].dy - 1) / comps[i].dy) - g.y0;
    g.prec = static_cast<OPJ_UINT32>(comps[i].prec);
    g.sgnd = comps[i].sgnd ? 1 : 0;
  }
  TOpjImage image(opj_image_create(static_cast<OPJ_UINT32>(comps.size()), geometry.data(), space));
  // A failed image creation yields an empty string, which the tests treat as an encoding failure.
  if (!image) return {};
  // The image area is set on the reference grid, so that components with dx or dy above 1 cover
  // exactly the w x h pixels starting at (x0, y0).
  image->x0 = static_cast<OPJ_UINT32>(x0);
  image->y0 = static_cast<OPJ_UINT32>(y0);
  image->x1 = static_cast<OPJ_UINT32>(x0 + w);
  image->y1 = static_cast<OPJ_UINT32>(y0 + h);
  for (size_t i = 0; i < comps.size(); ++i) {
    opj_image_comp_t& c = image->comps[i];
    // value receives component-local indices, so a sub-sampled component's function is evaluated
    // in chroma sample coordinates and not in pixel coordinates.
    for (OPJ_UINT32 y = 0; y < c.h; ++y)
      for (OPJ_UINT32 x = 0; x < c.w; ++x) c.data[y * c.w + x] = comps[i].value(static_cast<int>(x), static_cast<int>(y));
  }
  opj_cparameters_t p;
  opj_set_default_encoder_parameters(&p);
  // A single quality layer with no rate target gives the lossless stream that the header promises.
  p.tcp_numlayers = 1;
  p.tcp_rates[0] = 0;
  p.cp_disto_alloc = 1;
  // Three resolutions mean two wavelet levels, which are only used when both sides are at least 4;
  // smaller images get one resolution and no decomposition.
  p.numresolution = std::min(w, h) >= 4 ? 3 : 1;
  p.tcp_mct = 0;  // sub-sampled components cannot take the colour transform
  TMemoryStream out;
  TOpjStreamBinding binding;
  binding.Stream = &out;
  TOpjMessages messages;
  TOpjCodec c(opj_create_compress(codec));
  TOpjStream sink = OpjWriteStream(binding);
  // Messages are routed before setup, so errors from every following step are captured in
  // messages.
  OpjRouteMessages(c.get(), messages);
  // The chain short-circuits, so the first failing step ends the encode and an empty string is
  // returned.
  if (!opj_setup_encoder(c.get(), &p, image.get()) || !opj_start_compress(c.get(), image.get(), sink.get()) ||
      !opj_encode(c.get(), sink.get()) || !opj_end_compress(c.get(), sink.get()))
    return {};
  std::string bytes(static_cast<size_t>(out.Size()), '\0');
  out.SetPosition(0);
  out.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

bool OpjInfo(const std::string& bytes, TOpjInfo& info) {
  TMemoryViewStream s(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  // The decoder type comes from the JP2 signature probe, which leaves the stream position
  // unchanged for the header read that follows.
  const bool jp2 = IsJP2(s);
  TOpjStreamBinding binding;
  binding.Stream = &s;
  binding.End = static_cast<int64_t>(bytes.size());
  TOpjMessages messages;
  TOpjCodec codec(opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
  TOpjStream source = OpjReadStream(binding);
  OpjRouteMessages(codec.get(), messages);
  opj_dparameters_t d;
  opj_set_default_decoder_parameters(&d);
  opj_image_t* raw = nullptr;
  // OpenJPEG names the JP2 colour space only once the image is decoded.
  bool ok = opj_setup_decoder(codec.get(), &d) && opj_read_header(source.get(), codec.get(), &raw);
  TOpjImage image(raw);
  // The decode is needed only for the colour space; it runs after the header read has produced an
  // image.
  ok = ok && opj_decode(codec.get(), source.get(), image.get());
  if (!ok || !image) return false;
  info.width = static_cast<int>(image->x1 - image->x0);
  info.height = static_cast<int>(image->y1 - image->y0);
  info.numcomps = static_cast<int>(image->numcomps);
  // Only component 0's precision is reported, which is enough because the tests build components
  // of equal precision.
  info.prec = static_cast<int>(image->comps[0].prec);
  info.space = image->color_space;
  return true;
}

void PixelRGB(TIEBitmap& b, int x, int y, int rgb[3]) {
  // Rows of the 24-bit bitmap store B, G, R, so the three bytes are returned reversed; x must lie
  // inside a 24-bit row.
  const uint8_t* p = b.ScanLine(y) + 3 * x;
  rgb[0] = p[2];
  rgb[1] = p[1];
  rgb[2] = p[0];
}

int MaxDifferenceRGB(TIEBitmap& a, int w, int h, const std::vector<uint8_t>& rgb) {
  // A size mismatch returns -1, so any caller expecting a difference of 0 will fail.
  if (a.Width() != w || a.Height() != h || rgb.size() != static_cast<size_t>(w) * h * 3) return -1;
  int worst = 0;
  for (int y = 0; y < h; ++y) {
    const uint8_t* p = a.ScanLine(y);
    const uint8_t* q = rgb.data() + static_cast<size_t>(y) * w * 3;
    for (int x = 0; x < w; ++x, p += 3, q += 3) {
      // The bitmap's B, G, R bytes are matched against the buffer's R, G, B, and the largest
      // absolute difference across all channels is kept.
      worst = std::max({worst, std::abs(p[2] - q[0]), std::abs(p[1] - q[1]), std::abs(p[0] - q[2])});
    }
  }
  return worst;
}

// The shell's command -v exits with 0 only when the name resolves, so 0 means the tool is present.
bool HaveTool(const std::string& name) { return RunCommand("command -v " + name + " >/dev/null 2>&1") == 0; }

int RunCommand(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  // The result is -1 when the shell did not exit normally, for example when it was killed by a
  // signal; otherwise it is the command's exit code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The temporary ofstream is flushed and closed at the end of the statement, so the file is
  // complete on return.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool ReadPnm(const std::string& path, TPnm& pnm) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  in >> magic;
  int* fields[3] = {&pnm.w, &pnm.h, &pnm.maxval};
  // Width, height and maxval are read in that order, and whitespace plus whole '#' comment lines
  // are skipped before each one.
  for (int* field : fields) {
    in >> std::ws;
    while (in.peek() == '#') {  // opj_decompress names itself in a comment
      std::string comment;
      std::getline(in, comment);
      in >> std::ws;
    }
    in >> *field;
  }
  // This consumes the single whitespace byte after maxval, so the binary samples start exactly at
  // the next read.
  in.get();
  if (!in || (magic != "P5" && magic != "P6") || pnm.maxval <= 0 || pnm.maxval > 65535) return false;
  pnm.channels = magic == "P6" ? 3 : 1;
  const size_t n = static_cast<size_t>(pnm.w) * pnm.h * pnm.channels;
  // Samples take two bytes each when maxval is above 255, as the PNM formats require.
  const int bytes = pnm.maxval > 255 ? 2 : 1;
  std::vector<uint8_t> raw(n * bytes);
  in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
  if (!in) return false;
  pnm.samples.resize(n);
  // Two-byte samples are big-endian: bytes 0x01, 0x02 give 258.
  for (size_t i = 0; i < n; ++i) pnm.samples[i] = bytes == 2 ? (raw[2 * i] << 8) | raw[2 * i + 1] : raw[i];
  return true;
}

void WritePpm(const std::string& path, TIEBitmap& b) {
  std::ofstream out(path, std::ios::binary);
  // Rows are written with maxval 255, and each pixel is reordered from the bitmap's B, G, R to the
  // R, G, B order that PPM expects.
  out << "P6\n" << b.Width() << " " << b.Height() << "\n255\n";
  for (int y = 0; y < b.Height(); ++y) {
    const uint8_t* p = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x, p += 3) {
      const char rgb[3] = {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0])};
      out.write(rgb, 3);
    }
  }
}
