// The program: process-wide state, the application object, the main window, the loop.
#include <QApplication>

#include "app/main_window.h"
#include "app/program_start.h"
#include "view/image_view.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(kApplicationTitle);
  InitProcessState();
  TfrmZentrix frmZentrix;
  frmZentrix.show();
  // A picture named on the command line is shown at once.
  // For start-up timing (bench/bench_viewer): leave once the picture's first frame is painted.
  if (qEnvironmentVariableIsSet("ZENTRIX_QUIT_AFTER_FIRST_FRAME"))
    frmZentrix.Image().OnPaint = [&frmZentrix](void*) {
      if (!frmZentrix.CurrentFile().isEmpty()) QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    };
  if (argc > 1) frmZentrix.OpenPictureFile(QString::fromLocal8Bit(argv[1]));
  return QApplication::exec();
}
