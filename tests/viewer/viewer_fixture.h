// The real main window, shown offscreen at a fixed size, with picture files made for a test.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTest>
#include <QWheelEvent>

#include "app/main_window.h"
#include "app/program_start.h"
#include "io/image_io.h"
#include "tests/common/test_util.h"
#include "view/image_view.h"

struct ViewerWindow : ::testing::Test {
  static void SetUpTestSuite() {
    QStandardPaths::setTestModeEnabled(true);  // remembered options go to a test location
    InitProcessState();
  }
  void SetUp() override {
    dir = QString::fromStdString(MakeTempDir("viewer"));
    w.resize(640, 480);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    View()->setFocus();
    QApplication::processEvents();
  }
  QWidget* View() { return w.Image().Widget(); }
  QString Path(const QString& name) const { return QDir(dir).filePath(name); }
  // A w x h picture whose every pixel is distinct enough to show any turn or shift.
  QString MakePicture(const QString& name, int width, int height, QImage::Format format = QImage::Format_RGB888) {
    QImage img(width, height, format);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        img.setPixelColor(x, y, QColor((x * 7) & 255, (y * 5) & 255, (x + y) & 255, format == QImage::Format_ARGB32 ? (x < width / 2 ? 0 : 255) : 255));
    const QString p = Path(name);
    if (QFileInfo(name).suffix() == "tif") {
      // The toolkit has no TIFF writer: the library's own writes it from a PNG.
      const QString png = Path(name + ".src.png");
      EXPECT_TRUE(img.save(png));
      ZIzaraRuDO io;
      io.LoadFromFile(png.toStdString());
      io.SaveToFile(p.toStdString());
      EXPECT_FALSE(io.Aborting());
      QFile::remove(png);
    } else {
      EXPECT_TRUE(img.save(p));
    }
    return p;
  }
  void WriteBytes(const QString& name, const QByteArray& bytes) {
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(View(), static_cast<Qt::Key>(key), mods);
    QApplication::processEvents();
  }
  void Wheel(QPoint at, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPoint origin = View()->contentsRect().topLeft();
    QWheelEvent e(QPointF(at + origin), View()->mapToGlobal(QPointF(at + origin)), QPoint(), QPoint(0, delta),
                  Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(View(), &e);
    QApplication::processEvents();
  }
  QString dir;
  TfrmZentrix w;
};
