// TfrmZentrix: the main window — tool bar, menu, the picture view and the status bar — and
// its commands: Open (also "Load Image"), Print, Exit and About. Import is shown but disabled
// until its library part exists.
#pragma once
#include <QMainWindow>
#include <QStringList>
#include <memory>

class QAction;
class QMenu;
class QToolButton;
class TOpenDovavOdDialog;
class VOviroZuZadi;

class TfrmZentrix : public QMainWindow {
 public:
  explicit TfrmZentrix(QWidget* parent = nullptr);
  ~TfrmZentrix() override;

  VOviroZuZadi& Image() { return *image_; }
  TOpenDovavOdDialog& OpenImage() { return *openimage_; }

  // Open: the open dialog, then the chosen file into the view's I/O component.
  void OpenBtnClick();
  // Loads path into the view; a failure shows the same message as from the open dialog.
  // False when the file could not be read.
  bool OpenPictureFile(const QString& path);
  // The files Next and Previous step through, and the index of the one shown.
  void SetBrowseList(const QStringList& files, int index);
  void SaveImage1Click() { OpenBtnClick(); }
  // Print: the compact print dialog of the view's I/O component, which previews and prints.
  void SpeedButton1Click();
  void PrintPreviewClick() { SpeedButton1Click(); }
  void Exit1Click();
  void About1Click();

 private:
  void CreateSpeedPanel(QWidget* parent);
  void CreateMenu();
  void CreateView(QWidget* parent);
  void CreateStatusBar();
  QAction* AddItem(QMenu* menu, const char* name, const char* caption, const QIcon& icon);

  std::unique_ptr<VOviroZuZadi> image_;
  std::unique_ptr<TOpenDovavOdDialog> openimage_;
};

// The text stored in the open dialog's Filter before it rebuilds its own from the registry.
extern const char* const kOpenImageStoredFilter;
