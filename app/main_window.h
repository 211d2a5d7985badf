// TfrmZentrix: the main window — tool bar, menu, the picture view and the status bar — and
// its commands: Open (also "Load Image"), Import (a page from a TWAIN source), Print, Exit and
// About, and the viewer's commands (zoom, pan, fullscreen, next/previous picture, rotate and
// flip, status feedback).
#pragma once
#include <QMainWindow>
#include <QStringList>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class TOpenDovavOdDialog;
class VOviroZuZadi;

// How a load ended: the picture shown, a damaged file's partial picture shown, or nothing
// changed.
enum class TLoadOutcome { Loaded, Partial, Failed };

class TfrmZentrix : public QMainWindow {
 public:
  explicit TfrmZentrix(QWidget* parent = nullptr);
  ~TfrmZentrix() override;

  VOviroZuZadi& Image() { return *image_; }
  TOpenDovavOdDialog& OpenImage() { return *openimage_; }

  // Open: the open dialog, then the chosen file through OpenPictureFile.
  void OpenBtnClick();
  void SaveImage1Click() { OpenBtnClick(); }
  // Import: the source-selection dialog, then, when a source was chosen, one page into the view.
  void SpeedButton2Click();
  void Import1Click() { SpeedButton2Click(); }
  // Print: the compact print dialog of the view's I/O component, which previews and prints.
  void SpeedButton1Click();
  void PrintPreviewClick() { SpeedButton1Click(); }
  void Exit1Click();
  void About1Click();

  // Loads the file into the view. On failure a message gives the reason and the previous
  // picture stays; answers whether a picture (perhaps a damaged file's part) is shown. A
  // file outside the browse list (or alone in it) makes its folder the browse list.
  bool OpenPictureFile(const QString& path);
  // The pictures Next and Previous walk, and the index of the one shown (-1: none).
  void SetBrowseList(const QStringList& files, int current);
  const QStringList& BrowseList() const { return browse_; }
  int BrowseIndex() const { return browseindex_; }
  // The file shown; empty before the first successful load.
  const QString& CurrentFile() const { return current_; }

  // ---- view commands (view_commands.cpp)
  void ZoomIn();
  void ZoomOut();
  void ZoomActualSize();
  // Fit again: the picture follows the window's size until the next manual zoom.
  void ZoomToFit();
  // A manual zoom: fitting ends, the point (x, y) of the view stays over the same pixel.
  void ZoomAbout(double zoom, int x, int y);
  void ScrollBy(int dx, int dy);
  void ToggleFullScreen();
  // Next and previous picture of the browse list; unreadable files are skipped with a word
  // in the status bar.
  void NextPicture();
  void PreviousPicture();
  void RotateLeft();
  void RotateRight();
  void FlipHorizontal();
  void FlipVertical();
  // Whether the EXIF orientation of JPEG and TIFF files is applied when they are shown.
  bool AutoOrient() const { return autoorient_; }
  void SetAutoOrient(bool on);

  // The load behind OpenPictureFile without the message: the reason in *reason on failure.
  TLoadOutcome LoadPicture(const QString& path, QString* reason);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void CreateSpeedPanel(QWidget* parent);
  void CreateMenu();
  void CreateViewMenu(QMenu* view);
  void CreateView(QWidget* parent);
  void CreateStatusBar();
  QAction* AddItem(QMenu* menu, const char* name, const char* caption, const QIcon& icon);
  void CreateViewActions();
  void LoadViewSettings();
  QToolButton* AddViewButton(QWidget* panel, const char* actionName, int x);
  // Fitting on: the picture follows the window; off: the zoom stays as set.
  void SetFitting(bool on);
  void ZoomStep(double zoom);
  void LoadProgress(int percent);
  // Turns the shown picture by an EXIF orientation code (2..8); 1 does nothing.
  void Orient(int orientation);
  bool StepPicture(int direction);
  void UpdateTitle();
  void UpdateStatus();
  void ShowLoadError(const QString& path, const QString& reason);
  void UpdateDragCursor();

  std::unique_ptr<VOviroZuZadi> image_;
  std::unique_ptr<TOpenDovavOdDialog> openimage_;
  QLabel* statusinfo_ = nullptr;
  QLabel* warning_ = nullptr;
  QWidget* speedpanel_ = nullptr;
  QStringList browse_;
  int browseindex_ = -1;
  QString current_;
  int pagecount_ = 0;
  qint64 filesize_ = 0;
  int viewcursor_ = 0;  // the view's own cursor, shown while there is nothing to drag
  int wheelrest_ = 0;   // wheel delta short of a whole notch
  bool wasmaximized_ = false;
  bool autoorient_ = true;
  bool loading_ = false;
};

// The text stored in the open dialog's Filter before it rebuilds its own from the registry.
extern const char* const kOpenImageStoredFilter;
