/*
 * Helpers shared by the TIFF codec tests. TiffBuilder assembles TIFF bytes from tag lists, and
 * OneStripTiff wraps it for single-strip pages. ReadTiffBytes and WriteTiffBytes run the codec on
 * in-memory streams, and the other functions run shell tools, parse PNM output, manage a temporary
 * directory and install LZW coders for a scope. TiffBuilder grows one buffer. Each Page links its
 * IFD from the previous link field, so pages appear in the order they are added, and the data
 * blobs a page points at must exist before Page is called.
 */
#include "tiff_test_util.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "codecs/lzw/tiff_lzw.h"
#include "codecs/tiff/tiff_codec.h"
#include "io/codec_types.h"
#include "platform/stream.h"

// Type codes follow the TIFF standard: 3 SHORT, 4 LONG, 5 RATIONAL (one numerator/denominator
// pair), 2 ASCII with a NUL added, and 7 UNDEFINED.
TiffTag Short(uint16_t tag, std::vector<uint32_t> v) { return TiffTag{tag, 3, std::move(v), {}}; }
TiffTag Long(uint16_t tag, std::vector<uint32_t> v) { return TiffTag{tag, 4, std::move(v), {}}; }
TiffTag Rational(uint16_t tag, uint32_t num, uint32_t den) { return TiffTag{tag, 5, {num, den}, {}}; }
TiffTag Ascii(uint16_t tag, const std::string& text) { return TiffTag{tag, 2, {}, text + std::string(1, '\0')}; }
TiffTag Undefined(uint16_t tag, const std::string& bytes) { return TiffTag{tag, 7, {}, bytes}; }

// The header is the byte order mark, 42, and a zero placeholder for the first IFD offset, which
// Page fills in.
TiffBuilder::TiffBuilder(bool intel) : intel_(intel) {
  b_ = intel ? "II" : "MM";
  Add16(42);
  Add32(0);
}

// Writes at a given position in the builder's byte order: 0x1234 becomes 12 34 in MM and 34 12 in
// II.
void TiffBuilder::Put16(size_t at, uint16_t v) {
  b_[at + (intel_ ? 0 : 1)] = static_cast<char>(v & 0xFF);
  b_[at + (intel_ ? 1 : 0)] = static_cast<char>(v >> 8);
}

void TiffBuilder::Put32(size_t at, uint32_t v) {
  // Byte i, counted from the least significant end, goes to position i under II and to 3-i under
  // MM.
  for (int i = 0; i < 4; ++i) b_[at + (intel_ ? i : 3 - i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void TiffBuilder::Add16(uint16_t v) {
  b_.append(2, '\0');
  Put16(b_.size() - 2, v);
}

void TiffBuilder::Add32(uint32_t v) {
  b_.append(4, '\0');
  Put32(b_.size() - 4, v);
}

// Pads to an even offset first, because TIFF offsets are word aligned, then returns where the
// bytes start. Blob("") only aligns and reports the current end.
uint32_t TiffBuilder::Blob(const std::string& bytes) {
  if (b_.size() & 1) b_.push_back('\0');
  const auto at = static_cast<uint32_t>(b_.size());
  b_ += bytes;
  return at;
}

// Writes the IFD and patches the pending link field to point at it. It then remembers this IFD's
// own next-offset field, the last 4 bytes written, for the next Page.
uint32_t TiffBuilder::Page(std::vector<TiffTag> tags) {
  const uint32_t ifd = Ifd(std::move(tags));
  Put32(lastLink_, ifd);
  lastLink_ = b_.size() - 4;
  return ifd;
}

uint32_t TiffBuilder::Ifd(std::vector<TiffTag> tags) {
  // TIFF requires IFD entries in ascending tag order, so callers may list tags in any order.
  std::sort(tags.begin(), tags.end(), [](const TiffTag& a, const TiffTag& b) { return a.Tag < b.Tag; });
  // Values first, so the IFD can point at them.
  std::vector<std::string> fields;
  std::vector<uint32_t> counts;
  for (const TiffTag& t : tags) {
    // A scratch builder reuses Add16 and Add32 to encode values in the same byte order; its header
    // bytes are cleared first.
    TiffBuilder tmp(intel_);
    tmp.b_.clear();
    uint32_t count = 0;
    if (t.Type == 3) {
      for (uint32_t v : t.Values) tmp.Add16(static_cast<uint16_t>(v));
      count = static_cast<uint32_t>(t.Values.size());
    } else if (t.Type == 4 || t.Type == 5) {
      for (uint32_t v : t.Values) tmp.Add32(v);
      // A RATIONAL count is in pairs: Rational(282, 200, 1) stores two LONGs with count 1.
      count = static_cast<uint32_t>(t.Type == 5 ? t.Values.size() / 2 : t.Values.size());
    } else {
      tmp.b_ = t.Bytes;
      count = static_cast<uint32_t>(t.Bytes.size());
    }
    // Values over 4 bytes go to a blob, and the entry holds its offset. Shorter values are
    // zero-padded in place, for example one SHORT plus two zero bytes.
    if (tmp.b_.size() > 4) {
      const uint32_t at = Blob(tmp.b_);
      tmp.b_.assign(4, '\0');
      tmp.Put32(0, at);
    } else {
      tmp.b_.resize(4, '\0');
    }
    fields.push_back(tmp.b_);
    counts.push_back(count);
  }
  // The IFD starts at an even offset, after all the value blobs it points at.
  const uint32_t ifd = Blob("");
  Add16(static_cast<uint16_t>(tags.size()));
  for (size_t i = 0; i < tags.size(); ++i) {
    Add16(tags[i].Tag);
    Add16(tags[i].Type);
    Add32(counts[i]);
    b_ += fields[i];
  }
  // The next-IFD offset stays 0 unless a later Page patches it.
  Add32(0);
  return ifd;
}

std::string OneStripTiff(uint32_t w, uint32_t h, uint32_t spp, uint32_t bps, uint32_t photometric,
                         const std::string& pixels, std::vector<TiffTag> extra, bool intel, uint32_t compression) {
  TiffBuilder b(intel);
  const uint32_t data = b.Blob(pixels);
  std::vector<TiffTag> tags = {Long(256, {w}),           Long(257, {h}),
                               Short(258, std::vector<uint32_t>(spp, bps)),
                               Short(259, {compression}), Short(262, {photometric}),
                               Long(273, {data}),         Short(277, {spp}),
                               Long(278, {h}),            Long(279, {static_cast<uint32_t>(pixels.size())})};
  // An extra tag whose number is already present replaces the default; any other extra tag is
  // appended, and Ifd sorts them all.
  for (TiffTag& t : extra) {
    auto same = std::find_if(tags.begin(), tags.end(), [&](const TiffTag& x) { return x.Tag == t.Tag; });
    if (same != tags.end()) *same = t;
    else tags.push_back(t);
  }
  b.Page(tags);
  return b.Bytes();
}

TiffRead ReadTiffBytes(const std::string& bytes, TiffReadOptions opt) {
  TiffRead r;
  TMemoryViewStream stream(bytes.data(), bytes.size());
  r.Params->TiffPageIndex = opt.Page;
  r.Params->TiffAdjustOrientation = opt.AdjustOrientation;
  TProgressRec progress;
  progress.Aborting = &r.Aborting;
  // Reads from an in-memory view of the bytes, with the options copied into the params first. The
  // abort flag lands in r.Aborting.
  ReadTIFF(*r.Bitmap, stream, r.Pages, opt.NoAlpha, true, r.Alpha.get(), opt.ParamsOnly, progress, r.Params.get());
  // Reason is copied only when the reader set one.
  if (progress.Reason != nullptr) r.Reason = progress.Reason;
  return r;
}

std::string WriteTiffBytes(TIEBitmap& bmp, TIOParamsVals& params, bool* aborting) {
  TMemoryStream stream;
  bool flag = false;
  TProgressRec progress;
  progress.Aborting = &flag;
  // The abort flag is local and copied out afterwards, so callers may pass nullptr.
  WriteTIFF(stream, false, bmp, progress, params);
  if (aborting != nullptr) *aborting = flag;
  // The result is the stream's whole content, from Memory() for Size() bytes.
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

std::string FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void SaveBytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TempDir::TempDir() {
  char tmpl[] = "/tmp/zx_tiff_XXXXXX";
  // mkdtemp replaces the X's with a unique suffix and creates the directory; on failure dir_ falls
  // back to /tmp.
  const char* d = mkdtemp(tmpl);
  dir_ = d != nullptr ? d : "/tmp";
}

TempDir::~TempDir() {
  // Removes only directories that carry the mkdtemp prefix, so the /tmp fallback is never deleted.
  if (dir_.rfind("/tmp/zx_tiff_", 0) == 0) std::system(("rm -rf '" + dir_ + "'").c_str());
}

std::string Quoted(const std::string& s) {
  std::string q(1, '\'');
  q.append(s).push_back('\'');
  return q;
}

// command -v exits with 0 only when the shell can find the tool.
bool HaveTool(const std::string& tool) { return RunTool("command -v " + tool + " >/dev/null 2>&1") == 0; }

int RunTool(const std::string& command) {
  const int status = std::system(command.c_str());
  // Returns the command's exit status, or -1 when it did not exit normally, for example when a
  // signal killed it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// Next header number, skipping white space and comments.
int PnmNumber(const std::string& s, size_t& at) {
  for (;;) {
    while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
    if (at < s.size() && s[at] == '#') {
      while (at < s.size() && s[at] != '\n') ++at;
      continue;
    }
    break;
  }
  int v = 0;
  while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) v = v * 10 + (s[at++] - '0');
  return v;
}

}  // namespace

Pnm ReadPnm(const std::string& path) {
  const std::string s = FileBytes(path);
  Pnm p;
  // Decodes the binary P4, P5 and P6 forms; any kind other than 4 or 5 takes the three-sample
  // path. A missing or short file gives a default Pnm.
  if (s.size() < 3 || s[0] != 'P') return p;
  const char kind = s[1];
  size_t at = 2;
  const int w = PnmNumber(s, at), h = PnmNumber(s, at);
  // P4 has no maxval in its header.
  const int maxv = kind == '4' ? 1 : PnmNumber(s, at);
  // Skips the single whitespace byte that ends the header.
  ++at;
  // A maxval above 255 means two bytes per sample, high byte first, and only the high byte is
  // kept: 0xABCD reads as 0xAB.
  const int bytesPer = maxv > 255 ? 2 : 1;
  std::vector<TIERGB> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      TIERGB c;
      if (kind == '4') {
        // P4 rows are padded to whole bytes: w = 9 gives 2 bytes per row.
        const size_t rowBytes = (static_cast<size_t>(w) + 7) / 8;
        const size_t i = at + y * rowBytes + x / 8;
        if (i >= s.size()) return Pnm{};
        // In P4 a set bit is black.
        const uint8_t v = (static_cast<uint8_t>(s[i]) >> (7 - x % 8)) & 1 ? 0 : 255;
        c = TIERGB{v, v, v};
      } else {
        const int n = kind == '5' ? 1 : 3;
        const size_t i = at + (static_cast<size_t>(y) * w + x) * n * bytesPer;
        if (i + n * bytesPer > s.size()) return Pnm{};
        auto sample = [&](int k) { return static_cast<uint8_t>(s[i + k * bytesPer]); };  // high byte first
        if (n == 1) c = TIERGB{sample(0), sample(0), sample(0)};
        else c = TIERGB{sample(2), sample(1), sample(0)};
      }
      px[static_cast<size_t>(y) * w + x] = c;
    }
  p.Width = w;
  p.Height = h;
  p.Pixels = std::move(px);
  return p;
}

int64_t CountDifferences(TIEBitmap& bitmap, const Pnm& pnm) {
  // A size mismatch returns -1, so it can never pass a check for 0.
  if (bitmap.Width() != pnm.Width || bitmap.Height() != pnm.Height) return -1;
  int64_t diff = 0;
  for (int y = 0; y < pnm.Height; ++y)
    for (int x = 0; x < pnm.Width; ++x) {
      const TIERGB a = bitmap.GetPixelRGB(x, y);
      const TIERGB b = pnm.Pixels[static_cast<size_t>(y) * pnm.Width + x];
      if (a.r != b.r || a.g != b.g || a.b != b.b) ++diff;
    }
  return diff;
}

// The fixture program's path, fixed at compile time by ZX_TIFF_FIXTURE.
std::string FixtureTool() { return ZX_TIFF_FIXTURE; }

namespace {

// The helper's command line, each argument quoted for the shell.
std::string FixtureCommand(std::initializer_list<std::string> args) {
  // Only the program path is quoted here. Callers quote their own paths and pass redirections as
  // plain arguments.
  std::string cmd = Quoted(FixtureTool());
  for (const std::string& a : args) cmd.append(" ").append(a);
  return cmd;
}

}  // namespace

// Runs the fixture's rgba mode and parses its output: two native-endian 32-bit words (width,
// height) followed by 4 bytes per pixel. Any failure returns a default RgbaImage.
RgbaImage LibtiffRgba(const std::string& path, int page) {
  RgbaImage img;
  const std::string out = path + ".rgba";
  if (RunTool(FixtureCommand({"rgba", Quoted(path), std::to_string(page), Quoted(out), "2>/dev/null"})) != 0) return img;
  const std::string s = FileBytes(out);
  if (s.size() < 8) return img;
  uint32_t head[2];
  std::memcpy(head, s.data(), 8);
  // The size must be exactly the header plus width*height*4, so 2x1 needs 16 bytes; size_t{}
  // widens before the multiply.
  if (s.size() != 8 + size_t{head[0]} * head[1] * 4) return img;
  img.Width = static_cast<int>(head[0]);
  img.Height = static_cast<int>(head[1]);
  img.Pixels.assign(s.begin() + 8, s.end());
  return img;
}

bool LibtiffWrite(const std::string& path, const std::string& args, const std::string& samples) {
  const std::string in = path + ".samples";
  SaveBytes(in, samples);
  // The samples reach the fixture's write mode on stdin, through a side file next to path.
  return RunTool(FixtureCommand({"write", Quoted(path), args, "<", Quoted(in), "2>/dev/null"})) == 0;
}

LzwSlots::LzwSlots() {
  // Installs the LZW coders in both default slots, where the TIFF codec looks them up while this
  // object lives.
  DefaultTiffLzwDecompress = &TiffLzwDecompress;
  DefaultTiffLzwCompress = &TiffLzwCompress;
}

LzwSlots::~LzwSlots() {
  // Writes both slots again when the object leaves scope, so the coders installed above apply only
  // within that scope.
  DefaultTiffLzwDecompress = d;
  DefaultTiffLzwCompress = c;
}
