// TfIOPreviews: the modal form through which the user chooses and previews the saving
// parameters of one file format. It edits a working copy of an I/O component's Params and
// writes the active sheet's values back on OK or Apply.
#pragma once
#include <QDialog>
#include <memory>

#include "dialogs/save_previews_pages.h"
#include "io/msg_language.h"

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;
class TIEBitmap;
struct TIERGB;
class TIOParamsVals;
class VOviroZuZadi;
struct TFont;

// The format set: bit 0 offers every format, bit 1 the format of fileType (adding its bit),
// the bits of TIFF 8, JPEG 4, GIF 16, BMP 32, PCX 64, PNG 128, TGA 256, JPEG 2000 512.
int PreviewFormatSet(int formats, int fileType);
// Whether a sheet of that format is offered by the set; whether anything is.
bool PreviewSheetOffered(int set, TPreviewSheet sheet);
bool PreviewSetShowsAnything(int set);

class TfIOPreviews : public QDialog {
 public:
  explicit TfIOPreviews(QWidget* parent = nullptr);
  ~TfIOPreviews() override;

  // The parameters the form edits (not owned) and a copy of the source image.
  void SetParams(TIOParamsVals* params) { params_ = params; }
  void SetSource(TIEBitmap& image);
  void SetFormats(int set) { formats_ = set; }
  void SetSimplified(bool v) { simplified_ = v; }
  void SetDefaultLockPreview(bool v) { lockdefault_ = v; }
  void SetApplyButton(bool visible);
  void SetPreviewFont(const TFont& font);
  void SetLanguage(TMsgLanguage language);

  TPreviewSheets& Sheets() { return sheets_; }
  const TIOParamsVals& Working() const { return *work_; }
  VOviroZuZadi& Source() { return *view1_; }
  VOviroZuZadi& Result() { return *view2_; }
  TPreviewSheet ActiveSheet() const;

  // Computes the active sheet's preview (Button3).
  void ComputePreview();
  // Writes the active sheet's values into the parameters (Button1, Button4).
  void ApplyValues();

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Activate();
  void SheetChanged();
  void Changed();
  void ShowOriginalSize();
  void ConnectEdits();
  void PickColor(QFrame* panel, TIERGB& color);
  void ComputeCompressed(TPreviewSheet sheet);
  void ComputeMeasured(TPreviewSheet sheet);

  TIOParamsVals* params_ = nullptr;
  std::unique_ptr<TIOParamsVals> work_;
  std::unique_ptr<TIEBitmap> source_;
  int formats_ = 1;
  bool simplified_ = true;
  bool lockdefault_ = false;
  bool applyvisible_ = false;
  bool active_ = false;  // handlers work only while shown and not while a sheet is filled

  QFrame* Panel2 = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr;
  std::unique_ptr<VOviroZuZadi> view1_, view2_;
  QProgressBar* ProgressBar1 = nullptr;
  QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QTabWidget* PageControl1 = nullptr;
  TPreviewSheets sheets_;
};
