// zxtool: inspect and convert picture files from scripts.
//   zxtool info FILE            parameters as one JSON object
//   zxtool convert IN OUT       load, then save by OUT's extension
//   zxtool dump IN OUT.pam      decoded pixels as PAM (RGB, or RGB_ALPHA with an alpha mask)
//   zxtool sources              TWAIN sources, one product name a line
//   zxtool acquire OUT          one page from a TWAIN source, saved by OUT's extension
// Options: --index N (page, frame or icon to read), --set Name=Value (any parameter),
// --source NAME (acquire: the source whose product name starts with NAME, any case).
// Exit status: 0 success, 1 the library set Aborting, 2 bad usage or an unreadable file.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "codecs/install_codecs.h"
#include "codecs/lzw/lzw_install.h"
#include "image/ie_bitmap.h"
#include "io/image_io.h"
#include "platform/errors.h"
#include "tools/param_table.h"
#include "tools/zxtool_acquire.h"

namespace {

int Usage(const std::string& why) {
  std::cerr << "zxtool: " << why << "\n"
            << "usage: zxtool info FILE | convert IN OUT | dump IN OUT.pam | sources | acquire OUT\n"
            << "       [--index N] [--set Name=Value]... [--source NAME]\n";
  return 2;
}

int Fail(const std::string& what, const ZIzaraRuDO& io) {
  std::cerr << "zxtool: " << what << (io.AbortReason().empty() ? "" : ": " + io.AbortReason()) << "\n";
  return 1;
}

bool IsReadableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void AppendFields(std::string& out, const std::vector<TParamField>& fields, const TIOParamsVals& p) {
  for (const TParamField& f : fields) out += ",\"" + std::string(f.Name) + "\":" + f.Json(p);
}

int Info(ZIzaraRuDO& io, const std::string& file) {
  io.ParamsFromFile(file);
  TIOParamsVals& p = io.Params();
  std::string out = "{\"FileName\":" + JsonString(file);
  AppendFields(out, CommonParamFields(), p);
  AppendFields(out, FormatParamFields(p.FileType), p);
  if (p.ExifHasData) AppendFields(out, ExifParamFields(), p);
  out += ",\"FormatDescription\":" + JsonString(p.FormatDescription());
  const bool failed = io.Aborting() || p.FileType == ftUnknown;
  out += std::string(",\"Aborting\":") + (failed ? "true" : "false") + "}";
  std::cout << out << "\n";
  return failed ? Fail("cannot read " + file, io) : 0;
}

bool WritePam(TIEBitmap& b, const std::string& path) {
  std::ofstream f(path, std::ios::binary);
  if (!f) return false;
  // A mask known to be fully opaque (readers of formats with transparency always make one)
  // is no alpha worth writing.
  TIEBitmap* alpha = b.HasAlphaChannel() && !b.AlphaChannel()->AllMaximum() ? b.AlphaChannel() : nullptr;
  const int w = b.Width(), h = b.Height(), depth = alpha ? 4 : 3;
  f << "P7\nWIDTH " << w << "\nHEIGHT " << h << "\nDEPTH " << depth << "\nMAXVAL 255\nTUPLTYPE "
    << (alpha ? "RGB_ALPHA" : "RGB") << "\nENDHDR\n";
  std::vector<uint8_t> row(static_cast<size_t>(w) * depth);
  std::vector<uint8_t> arow(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    if (alpha != nullptr) std::memcpy(arow.data(), alpha->ScanLine(y), arow.size());
    for (int x = 0; x < w; ++x) {
      const TIERGB c = b.GetPixelRGB(x, y);
      uint8_t* px = row.data() + static_cast<size_t>(x) * depth;
      px[0] = c.r;
      px[1] = c.g;
      px[2] = c.b;
      if (alpha != nullptr) px[3] = arow[x];
    }
    f.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
  }
  return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> pos;
  std::vector<std::pair<std::string, std::string>> sets;
  int index = -1;
  std::string source;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--index" || a == "--set" || a == "--source") {
      if (i + 1 >= argc) return Usage(a + " needs a value");
      const std::string v = argv[++i];
      if (a == "--index") {
        char* end = nullptr;
        const long n = std::strtol(v.c_str(), &end, 10);
        if (v.empty() || *end != '\0' || n < 0 || n > 1000000) return Usage("bad --index " + v);
        index = static_cast<int>(n);
      } else if (a == "--source") {
        source = v;
      } else {
        const size_t eq = v.find('=');
        if (eq == std::string::npos || eq == 0) return Usage("--set wants Name=Value");
        sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
      }
    } else if (a.rfind("--", 0) == 0) {
      return Usage("unknown option " + a);
    } else {
      pos.push_back(a);
    }
  }
  if (pos.empty()) return Usage("no command");
  const std::string cmd = pos[0];
  if (cmd == "sources") return pos.size() == 1 ? SourcesCommand() : Usage("bad command line");
  if (cmd == "acquire") {
    if (pos.size() != 2) return Usage("bad command line");
    IEInstallLzwCoders();
    IEInstallCodecs();
    return AcquireCommand(pos[1], source, sets);
  }
  const size_t want = cmd == "info" ? 2 : 3;
  if ((cmd != "info" && cmd != "convert" && cmd != "dump") || pos.size() != want) return Usage("bad command line");
  if (!IsReadableFile(pos[1])) return Usage("cannot open " + pos[1]);

  IEInstallLzwCoders();  // before the parameters are made: they copy the default slots
  IEInstallCodecs();
  ZIzaraRuDO io;
  TIEBitmap standalone;  // a stand-alone target keeps an alpha mask that comes with the image
  io.SetAttachedIEBitmap(&standalone);
  TIOParamsVals& p = io.Params();
  if (index >= 0) p.TiffPageIndex = p.GifImageIndex = p.IcoImageIndex = p.CurImageIndex = index;
  // Settings apply before reading (scales, indices) and again before writing, since a load
  // replaces its format's group with what the file says.
  auto apply_sets = [&]() -> bool {
    for (const auto& [name, value] : sets) {
      const TParamField* f = FindParamField(name);
      if (f == nullptr || !f->Set(p, value)) return false;
    }
    return true;
  };
  for (const auto& [name, value] : sets) {
    const TParamField* f = FindParamField(name);
    if (f == nullptr) return Usage("unknown parameter " + name);
    if (!f->Set(p, value)) return Usage("bad value for " + name + ": " + value);
  }

  try {
    if (cmd == "info") return Info(io, pos[1]);
    io.LoadFromFile(pos[1]);
    if (io.Aborting()) {
      if (cmd == "dump" && standalone.HasStorage()) WritePam(standalone, pos[2]);  // what was decoded
      return Fail("cannot read " + pos[1], io);
    }
    if (cmd == "dump") {
      if (!WritePam(standalone, pos[2])) return Usage("cannot write " + pos[2]);
      return 0;
    }
    apply_sets();
    io.SaveToFile(pos[2]);
    if (io.Aborting()) return Fail("cannot write " + pos[2], io);
  } catch (const EFileSystemError& e) {
    std::cerr << "zxtool: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "zxtool: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
