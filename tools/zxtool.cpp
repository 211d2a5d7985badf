// zxtool: inspect and convert picture files from scripts.
//   zxtool info FILE            parameters as one JSON object
//   zxtool convert IN OUT       load, then save by OUT's extension
//   zxtool dump IN OUT.pam      decoded pixels as PAM (RGB, or RGB_ALPHA with an alpha mask)
//   zxtool sources              TWAIN sources, one product name a line
//   zxtool acquire OUT          one page from a TWAIN source, saved by OUT's extension
// Options: --index N (page, frame or icon to read), --set Name=Value (any parameter),
// --max-memory N[K|M|G] (the largest decoded image, IEMaxImageBytes),
// --source NAME (acquire: the source whose product name starts with NAME, any case).
// Exit status: 0 success, 1 the library set Aborting, 2 bad usage or an unreadable file.
// A failed command leaves no output file behind.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "codecs/install_codecs.h"
#include "codecs/lzw/lzw_install.h"
#include "image/ie_bitmap.h"
#include "io/extension_table.h"
#include "io/image_io.h"
#include "platform/errors.h"
#include "platform/gui_app.h"
#include "tools/pam_writer.h"
#include "tools/param_table.h"
#include "tools/zxtool_acquire.h"
#include "tools/param_text.h"
#include "tools/zxtool_frames.h"

namespace {

int Usage(const std::string& why) {
  std::cerr << "zxtool: " << why << "\n"
            << "usage: zxtool info FILE | convert IN OUT | dump IN OUT.pam | sources | acquire OUT\n"
            << "       [--index N] [--set Name=Value]... [--max-memory N[K|M|G]] [--source NAME]\n";
  return 2;
}

int Fail(const std::string& what, const ZIzaraRuDO& io) {
  std::cerr << "zxtool: " << what << (io.AbortReason().empty() ? "" : ": " + io.AbortReason()) << "\n";
  return 1;
}

// A byte count with an optional binary suffix; 0 when it is not one.
uint64_t ParseBytes(const std::string& v) {
  char* end = nullptr;
  const unsigned long long n = std::strtoull(v.c_str(), &end, 10);
  if (v.empty() || v[0] == '-' || end == v.c_str() || n == 0) return 0;
  int shift = 0;
  const std::string suffix = end;
  if (suffix == "K" || suffix == "k") shift = 10;
  else if (suffix == "M" || suffix == "m") shift = 20;
  else if (suffix == "G" || suffix == "g") shift = 30;
  else if (!suffix.empty()) return 0;
  if (n > (UINT64_MAX >> shift)) return 0;
  return static_cast<uint64_t>(n) << shift;
}

bool IsReadableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void AppendFields(std::string& out, const std::vector<TParamField>& fields, const TIOParamsVals& p) {
  for (const TParamField& f : fields) out += ",\"" + std::string(f.Name) + "\":" + f.Json(p);
}


int Info(ZIzaraRuDO& io, const std::string& file) {
  const bool video = IsVideoName(file);
  TFramesRead frames;
  // A video has no parameters of its own: its first frame's stand for it.
  if (IsMultiFrameName(file)) ReadFrames(file, frames, video ? &io.Params() : nullptr, -1, nullptr);
  if (!video) {
    // The content decides, as for loading; the extension only when the content says nothing.
    TIEFileType type = io.FindFileFormat(file, false);
    if (type == ftUnknown) type = IELoaderForExtension(file);
    io.ParamsFromFileFormat(file, type);
  }
  TIOParamsVals& p = io.Params();
  std::string out = "{\"FileName\":" + JsonString(file);
  AppendFields(out, CommonParamFields(), p);
  AppendFields(out, FormatParamFields(p.FileType), p);
  if (p.ExifHasData) AppendFields(out, ExifParamFields(), p);
  out += ",\"FormatDescription\":" + JsonString(video ? std::string() : p.FormatDescription());
  if (IsMultiFrameName(file)) out += ",\"Frames\":" + FramesJson(frames.Frames);
  const bool failed = video ? frames.Aborting || frames.Frames.empty() : io.Aborting() || p.FileType == ftUnknown;
  out += std::string(",\"Aborting\":") + (failed ? "true" : "false") + "}";
  std::cout << out << "\n";
  if (video && failed) {
    std::cerr << "zxtool: cannot read " << file << (frames.Reason.empty() ? "" : ": " + frames.Reason) << "\n";
    return 1;
  }
  return failed ? Fail("cannot read " + file, io) : 0;
}

// A video's frame N (the first without --index) as PAM.
int DumpVideoFrame(const std::string& file, int index, const std::string& pam) {
  TFramesRead frames;
  TIEBitmap frame;
  const bool got = ReadFrames(file, frames, nullptr, index < 0 ? 0 : index, &frame);
  // A frame read only in part is a failure: nothing is written.
  if (!got || frames.Aborting) {
    std::cerr << "zxtool: cannot read " << file << (frames.Reason.empty() ? "" : ": " + frames.Reason) << "\n";
    return 1;
  }
  if (!WritePam(frame, pam)) return Usage("cannot write " + pam);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> pos;
  std::vector<std::pair<std::string, std::string>> sets;
  int index = -1;
  std::string source;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--index" || a == "--set" || a == "--max-memory" || a == "--source") {
      if (i + 1 >= argc) return Usage(a + " needs a value");
      const std::string v = argv[++i];
      if (a == "--index") {
        char* end = nullptr;
        const long n = std::strtol(v.c_str(), &end, 10);
        if (v.empty() || *end != '\0' || n < 0 || n > 1000000) return Usage("bad --index " + v);
        index = static_cast<int>(n);
      } else if (a == "--source") {
        source = v;
      } else if (a == "--max-memory") {
        const uint64_t bytes = ParseBytes(v);
        if (bytes == 0) return Usage("bad --max-memory " + v);
        SetIEMaxImageBytes(bytes);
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

  // Metafile text needs fonts, and fonts need an application object, display or not.
  THeadlessApplication app;
  IEInstallLzwCoders();  // before the parameters are made: they copy the default slots
  IEInstallCodecs();
  ZIzaraRuDO io;
  TIEBitmap standalone;  // a stand-alone target keeps an alpha mask that comes with the image
  io.SetAttachedIEBitmap(&standalone);
  // Metafiles are played over white, as every viewer shows them.
  io.SetBackground(clWhite);
  TIOParamsVals& p = io.Params();
  if (index >= 0) p.TiffPageIndex = p.GifImageIndex = p.IcoImageIndex = p.CurImageIndex = index;
  // Settings apply before reading (scales, indices) and again before writing, since a load
  // replaces its format's group with what the file says.
  auto apply_sets = [&]() -> bool {
    for (const auto& [name, value] : sets) {
      if (name == "Background") continue;  // the component's own setting, applied once
      const TParamField* f = FindParamField(name);
      if (f == nullptr || !f->Set(p, value)) return false;
    }
    return true;
  };
  for (const auto& [name, value] : sets) {
    if (name == "Background") {
      TColor c = clWhite;
      if (!ParseColorText(value, c)) return Usage("bad value for Background: " + value);
      io.SetBackground(c);
      continue;
    }
    const TParamField* f = FindParamField(name);
    if (f == nullptr) return Usage("unknown parameter " + name);
    if (!f->Set(p, value)) return Usage("bad value for " + name + ": " + value);
  }

  try {
    if (cmd == "info") return Info(io, pos[1]);
    if (cmd == "dump" && IsVideoName(pos[1])) return DumpVideoFrame(pos[1], index, pos[2]);
    io.LoadFromFile(pos[1]);
    // A partly decoded image is a failure too: nothing is written.
    if (io.Aborting()) return Fail("cannot read " + pos[1], io);
    if (!standalone.HasStorage()) return Fail("no image in " + pos[1], io);
    if (cmd == "dump") {
      if (WritePam(standalone, pos[2])) return 0;
      return Usage("cannot write " + pos[2]);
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
