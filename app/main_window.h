// TfrmZentrix: the main window — tool bar, menu, the picture view and the status bar — and
// its commands: Open (also "Load Image"), Import (a page from a TWAIN source), Print, Exit
// and About.
#pragma once
#include <QMainWindow>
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
  void SaveImage1Click() { OpenBtnClick(); }
  // Import: the source-selection dialog, then, when a source was chosen, one page into the view.
  void SpeedButton2Click();
  void Import1Click() { SpeedButton2Click(); }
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
