// Screenshots of the real windows, driven the way a user would: start, open a large and a
// small picture through the open dialog, the dialog with a JPEG previewed, the About box.
// Usage: zentrix_screenshots OUTDIR LARGE SMALL JPEG
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "app/main_window.h"
#include "app/program_start.h"
#include "dialogs/file_chooser.h"
#include "dialogs/open_dialog.h"
#include "io/image_io.h"
#include "view/image_view.h"

namespace {

QString g_out;

void Settle() {
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
}

void Save(QWidget* w, const char* name) {
  Settle();
  const QString path = QDir(g_out).filePath(name);
  const bool ok = w->grab().save(path);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
}

// Runs act once the open dialog is up.
void WhenDialogShown(TfrmZentrix& w, const std::function<void(TIEFileChooser&)>& act) {
  QTimer::singleShot(0, [&w, act] {
    TIEFileChooser* chooser = w.OpenImage().Chooser();
    if (chooser == nullptr) return WhenDialogShown(w, act);
    act(*chooser);
  });
}

void OpenThroughDialog(TfrmZentrix& w, const QString& file) {
  WhenDialogShown(w, [file](TIEFileChooser& c) {
    c.SelectPath(file);
    c.Confirm();
  });
  w.OpenBtnClick();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(kApplicationTitle);
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s OUTDIR LARGE SMALL JPEG\n", argv[0]);
    return 2;
  }
  g_out = argv[1];
  QDir().mkpath(g_out);
  InitProcessState();
  TfrmZentrix w;
  w.show();
  Save(&w, "main_start.png");

  OpenThroughDialog(w, QString::fromLocal8Bit(argv[2]));
  Save(&w, "main_large.png");
  OpenThroughDialog(w, QString::fromLocal8Bit(argv[3]));
  Save(&w, "main_small.png");

  WhenDialogShown(w, [&w, jpeg = QString::fromLocal8Bit(argv[4])](TIEFileChooser& c) {
    c.SelectPath(jpeg);
    Save(w.OpenImage().Handle(), "open_dialog_jpeg.png");
    c.findChild<QPushButton*>("CancelButton")->click();
  });
  w.OpenBtnClick();

  QTimer::singleShot(0, [] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr) return;
    Save(box, "about_box.png");
    box->findChild<QPushButton*>("cmdOk")->click();
  });
  w.About1Click();
  return 0;
}
