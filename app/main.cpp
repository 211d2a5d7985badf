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
  return QApplication::exec();
}
