// The program: process-wide state, the application object, the main window, the loop.
#include <QApplication>

#include "app/main_window.h"
#include "app/program_start.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(kApplicationTitle);
  InitProcessState();
  TfrmZentrix frmZentrix;
  frmZentrix.show();
  // A picture named on the command line is shown at once.
  if (argc > 1) frmZentrix.OpenPictureFile(QString::fromLocal8Bit(argv[1]));
  return QApplication::exec();
}
