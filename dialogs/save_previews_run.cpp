// The form behind ZIzaraRuDO::DoPreviews.
#include "dialogs/save_previews_run.h"

#include "dialogs/save_previews_form.h"
#include "io/image_io.h"

bool RunSavePreviews(ZIzaraRuDO& io, int formats) {
  // The sheet set depends on both the requested formats and the file type held in Params, so the
  // same formats value can give different sheets for different file types.
  const int set = PreviewFormatSet(formats, io.Params().FileType);
  // The bitmap is checked before the form exists because SetSource dereferences it below.
  if (!PreviewSetShowsAnything(set) || io.IEBitmap() == nullptr) return false;
  TfIOPreviews form;
  form.SetDefaultLockPreview((io.PreviewsParams() & (1 << ioppDefaultLockPreview)) != 0);
  form.SetApplyButton((io.PreviewsParams() & (1 << ioppApplyButton)) != 0);
  form.SetParams(&io.Params());
  form.SetSimplified(io.SimplifiedParamsDialogs());
  form.SetLanguage(io.MsgLanguage());
  form.SetPreviewFont(io.PreviewFont());
  form.SetSource(*io.IEBitmap());
  form.SetFormats(set);
  // The hook runs after every setter, so it receives a fully configured form it can still adjust
  // before exec.
  if (io.OnIOPreview) io.OnIOPreview(&io, &form);
  return form.exec() == QDialog::Accepted;
}

void IEInstallSavePreviews() { IESetPreviewsRunner(&RunSavePreviews); }
