#include "tools/zxtool_frames.h"

#include <QApplication>
#include <cctype>
#include <memory>

#include "image/ie_bitmap.h"
#include "io/io_params.h"
#include "platform/bitmap.h"
#include "view/multi_image_io.h"
#include "view/thumb_grid.h"

namespace {

std::string LowerExtension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = name.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// The grid is a widget: a command-line run needs an application, without a display.
void EnsureApplication() {
  if (QApplication::instance() != nullptr) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "zxtool";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
}

}  // namespace

bool IsMultiFrameName(const std::string& file) {
  const std::string ext = LowerExtension(file);
  return ext == ".gif" || ext == ".tif" || ext == ".tiff" || ext == ".avi";
}

bool IsVideoName(const std::string& file) { return LowerExtension(file) == ".avi"; }

bool ReadFrames(const std::string& file, TFramesRead& out, TIOParamsVals* first, int index, TIEBitmap* frame) {
  EnsureApplication();
  ROzozuZiVAror grid;
  DUvezoZuMIO& mio = grid.MIO();
  mio.LoadFromFile(file);
  out.Aborting = mio.Aborting();
  out.Reason = mio.AbortReason();
  for (int i = 0; i < grid.ImageCount(); ++i) {
    const TIOParamsVals* p = mio.Params(i);
    out.Frames.push_back(TFrameInfo{i, grid.ImageDelayTime(i), p != nullptr ? p->Width : 0, p != nullptr ? p->Height : 0});
  }
  if (first != nullptr && mio.ParamsCount() > 0) first->Assign(*mio.Params(0));
  if (frame == nullptr) return true;
  TBitmap picture;
  if (!grid.CopyImage(index, picture)) return false;
  frame->CopyFromTBitmap(picture);
  return frame->HasStorage();
}

std::string FramesJson(const std::vector<TFrameInfo>& frames) {
  std::string s = "[";
  for (const TFrameInfo& f : frames) {
    if (s.size() > 1) s += ",";
    s += "{\"Index\":" + std::to_string(f.Index) + ",\"DelayTime\":" + std::to_string(f.DelayTime) +
         ",\"Width\":" + std::to_string(f.Width) + ",\"Height\":" + std::to_string(f.Height) + "}";
  }
  return s + "]";
}
