// TEMPORARY: minimal OpenPictureFile and SetBrowseList until the viewer's versions reach main; delete this file on that merge.
#include <QMessageBox>
#include <exception>

#include "app/main_window.h"
#include "app/program_start.h"
#include "io/image_io.h"
#include "view/image_view.h"

bool TfrmZentrix::OpenPictureFile(const QString& path) {
  try {
    Image().ImageIO().LoadFromFile(path.toStdString());
  } catch (const std::exception& e) {
    // File-system failures reach the user as the application's exception message.
    QMessageBox::critical(this, kApplicationTitle, QString::fromLocal8Bit(e.what()));
    return false;
  }
  return !Image().ImageIO().Aborting();
}

void TfrmZentrix::SetBrowseList(const QStringList& files, int index) {
  setProperty("BrowseList", files);
  setProperty("BrowseIndex", index);
}
