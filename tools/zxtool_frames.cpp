/*
 * Reads the frames of a multi-frame file by loading it into a hidden ROzozuZiVAror grid and
 * reading through its DUvezoZuMIO component, after making sure a widget application exists.
 * ReadFrames collects each frame's index, delay and size into TFramesRead, and can also copy the
 * first frame's parameters and one frame's pixels. FramesJson turns the frame list into a JSON
 * array. The name checks look only at the lowercased extension.
 */
#include "tools/zxtool_frames.h"

#include <QApplication>
#include <memory>

#include "image/ie_bitmap.h"
#include "io/extension_table.h"
#include "io/io_params.h"
#include "platform/bitmap.h"
#include "view/multi_image_io.h"
#include "view/thumb_grid.h"

// The grid is a widget: a command-line run needs a widget application, without a display.
void PrepareFrameReading() {
  // An existing application of any kind is left alone. The offscreen platform is set before
  // construction, and the statics keep argc, argv and the application alive for the whole process.
  if (QCoreApplication::instance() != nullptr) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "zxtool";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
}

bool IsMultiFrameName(const std::string& file) {
  const std::string ext = IELowerExtension(file);
  return ext == ".gif" || ext == ".tif" || ext == ".tiff" || ext == ".avi";
}

bool IsVideoName(const std::string& file) { return IELowerExtension(file) == ".avi"; }

bool ReadFrames(const std::string& file, TFramesRead& out, TIOParamsVals* first, int index, TIEBitmap* frame) {
  PrepareFrameReading();
  // An earlier non-widget QCoreApplication makes PrepareFrameReading return early, so this check
  // turns that case into an aborting result instead of creating widgets.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    out.Aborting = true;
    out.Reason = "no widget application for the frame grid";
    return false;
  }
  ROzozuZiVAror grid;
  DUvezoZuMIO& mio = grid.MIO();
  mio.LoadFromFile(file);
  out.Aborting = mio.Aborting();
  out.Reason = mio.AbortReason();
  for (int i = 0; i < grid.ImageCount(); ++i) {
    const TIOParamsVals* p = mio.Params(i);
    // A frame without parameters reports width and height 0.
    out.Frames.push_back(TFrameInfo{i, grid.ImageDelayTime(i), p != nullptr ? p->Width : 0, p != nullptr ? p->Height : 0});
  }
  if (first != nullptr && mio.ParamsCount() > 0) first->Assign(*mio.Params(0));
  // Without frame, true is returned even when loading aborted; the abort state is left in out for
  // the caller.
  if (frame == nullptr) return true;
  TBitmap picture;
  if (!grid.CopyImage(index, picture)) return false;
  frame->CopyFromTBitmap(picture);
  return frame->HasStorage();
}

std::string FramesJson(const std::vector<TFrameInfo>& frames) {
  std::string s = "[";
  for (const TFrameInfo& f : frames) {
    // A comma goes before every object but the first, because s grows past "[" only once an object
    // has been appended.
    if (s.size() > 1) s += ",";
    s += "{\"Index\":" + std::to_string(f.Index) + ",\"DelayTime\":" + std::to_string(f.DelayTime) +
         ",\"Width\":" + std::to_string(f.Width) + ",\"Height\":" + std::to_string(f.Height) + "}";
  }
  return s + "]";
}
