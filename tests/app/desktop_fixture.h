// A main window with its desktop shell, pictures to open, and small readers for the files
// the tests make; shared by the desktop tests.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>

#include "app/desktop_shell.h"
#include "app/main_window.h"
#include "app/program_start.h"
#include "platform/bitmap.h"
#include "tests/common/test_util.h"
#include "tests/dialogs_open/dialog_driver.h"
#include "view/image_view.h"

struct DesktopFixture : ::testing::Test {
  static void SetUpTestSuite() { InitProcessState(); }
  void SetUp() override {
    dir = QString::fromStdString(MakeTempDir("desktop"));
    // Each test gets its own settings file.
    config = QDir(dir).filePath("config");
    QDir().mkpath(config);
    setenv("XDG_CONFIG_HOME", config.toLocal8Bit().constData(), 1);
    w = std::make_unique<TfrmZentrix>();
    w->show();
    QApplication::processEvents();
  }
  void TearDown() override { w.reset(); }
  TDesktopShell& Shell() { return TDesktopShell::For(*w); }
  VOviroZuZadi& View() { return w->Image(); }
  QString Bmp(const char* name, int width, int height) {
    const QString path = QDir(dir).filePath(name);
    WriteBmp24(path.toStdString(), width, height);
    return path;
  }
  // The view's picture as 24-bit RGB.
  QImage Shown() {
    TBitmap* b = View().GetBitmap();
    QImage out(b->Width(), b->Height(), QImage::Format_RGB888);
    for (int y = 0; y < b->Height(); ++y)
      for (int x = 0; x < b->Width(); ++x) {
        const uint32_t c = b->PixelRGB(x, y);
        out.setPixel(x, y, qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
      }
    return out;
  }
  QString dir, config;
  std::unique_ptr<TfrmZentrix> w;
};

// Answers the next message box the window shows (it runs modally) with OK, keeping its text
// in *text; it keeps looking while other dialogs come first.
inline void AnswerMessageBox(QString* text, int triesLeft = 500) {
  QTimer::singleShot(10, [text, triesLeft] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(top); box != nullptr && box->isVisible()) {
        *text = box->text();
        box->done(QMessageBox::Ok);
        return;
      }
    if (triesLeft > 0) AnswerMessageBox(text, triesLeft - 1);
  });
}
