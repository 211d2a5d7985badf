// ZIzaraRuDO::ImportMetafile: a WMF or EMF played onto a new 24-bit raster of a chosen size.
// The player lives in the metafile codec, which installs itself into IEMetafileImporter.
#include <memory>

#include "image/ie_bitmap.h"
#include "io/image_io.h"
#include "io/io_thread.h"
#include "platform/stream.h"
#include "viewbase/ie_view.h"

TIEBuiltinReader IEMetafileImporter = nullptr;

void ZIzaraRuDO::ImportMetafile(const std::string& FileName, int Width, int Height) {
  if (Width == 0 || Height == 0) return;
  if (HandOffToThread(TIEIOThread::kFileSizeProc, [=, this] { ImportMetafile(FileName, Width, Height); })) return;
  Operate([&](TProgressRec& rec) {
    if (iebitmap_ == nullptr) return;
    if (IEMetafileImporter == nullptr) {
      ::SetAborting(rec, "no metafile player is installed");
      return;
    }
    RewrapAttached();
    params_->ClearMetadata();
    TFileStream file(FileName, fmOpenRead);
    TIEReadArgs args{file, *iebitmap_, *params_, false, rec};
    args.MetaWidth = Width;
    args.MetaHeight = Height;
    args.MetaBackground = Background();
    IEMetafileImporter(args);
    if (view_ != nullptr) view_->SetDpi(params_->DpiX, params_->DpiY);
    Update();
  });
}
