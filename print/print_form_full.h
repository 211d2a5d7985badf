// tfieprnform1: the full-window print preview. The settings sit in a tool bar above a large
// page view that zooms by clicking and scrolls by dragging; Print prints one page and keeps
// the form open, Close ends it with the OK result.
#pragma once
#include "print/print_form.h"

class QAction;
class QFrame;
class QMenuBar;

class tfieprnform1 : public TIEPrintForm {
  Q_OBJECT

 public:
  explicit tfieprnform1(QWidget* parent = nullptr);
  ~tfieprnform1() override;

  void SetLanguage(TMsgLanguage language) override;

 protected:
  void FormActivate() override;
  QObject* PrintControl() const override;
  bool CanPreview() const override;
  std::string PrinterSetupCaption() const override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateMenu();
  void CreateToolBar();
  void SizeModeChange();
  void Close();

  TMsgLanguage language_ = msSystem;
  QMenuBar* menu_ = nullptr;
  QAction *print1_ = nullptr, *printsetup1_ = nullptr, *exit1_ = nullptr;
  QFrame* panel_ = nullptr;
  TIEUpDown *updown5_ = nullptr, *updown6_ = nullptr;
  QToolButton *speedbutton10_ = nullptr, *speedbutton11_ = nullptr, *speedbutton12_ = nullptr;
};
