// File > Save As: the save-mode file chooser with the types the registry can write, the
// save-parameters form for the chosen type, then the save itself, which goes to a temporary
// file in the target folder and is renamed over the target only once it is complete.
#pragma once
#include <QString>
#include <functional>

#include "io/file_types.h"

class QWidget;
class TSaveFileDialog;
class ZIzaraRuDO;

// The type a file of that name is written as (by its extension); ftUnknown when no writer
// takes the extension.
TIEFileType SaveTypeForName(const QString& path);

// Writes io's picture to path through a temporary file in the same folder and a rename, so
// a failed save leaves no half-written file and an existing file as it was. A new file
// gets the usual permissions, a replaced one keeps its own. On failure reason says why.
bool SaveAtomically(ZIzaraRuDO& io, const QString& path, QString& reason);

class TSaveAsCommand {
 public:
  TSaveAsCommand(QWidget* window, ZIzaraRuDO& io) : window_(window), io_(io) {}

  // The whole command; true when a file was written (SavedPath tells which).
  bool Run();
  // The steps after the file chooser: the type from the name (or the chosen filter's,
  // whose extension is then added), the save-parameters form, the save.
  bool SaveChosen(QString path, int filterIndex);

  QString SavedPath() const { return saved_; }

  // Hooks for tests and the shell: how the chooser runs (default: the real dialog), how an
  // existing file is confirmed, how a failure is reported (default: a message box).
  std::function<bool(TSaveFileDialog& dialog)> RunDialog;
  std::function<bool(const QString& path)> ConfirmOverwrite;
  std::function<void(const QString& message)> ReportError;

 private:
  void Report(const QString& message);

  QWidget* window_;
  ZIzaraRuDO& io_;
  QString saved_;
};
