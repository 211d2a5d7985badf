/*
 * Save As in two stages. Run fills the chooser with the writable types, preselects the filter for
 * the picture's own type (PNG when it has none) and passes the choice to SaveChosen. SaveChosen
 * settles the file type from the name, appending the chosen filter's extension when no writer
 * takes the one typed, shows the save-parameters form, then writes through SaveAtomically. A file
 * is renamed over the target only once it is complete. io's FileName moves to the new path only
 * after a successful save.
 */
#include "app/save_as.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "dialogs/open_filter.h"
#include "dialogs/save_file_dialog.h"
#include "dialogs/save_previews_form.h"
#include "io/extension_table.h"
#include "io/format_registry.h"
#include "io/image_io.h"

namespace {

// The mode a newly created file gets: 0666 less the process's umask.
mode_t NewFileMode() {
  // The umask can only be read by setting it, so it is set to 0 and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string Ext(const QString& path) { return QFileInfo(path).suffix().toLower().toStdString(); }

}  // namespace

TIEFileType SaveTypeForName(const QString& path) {
  const std::string name = path.toStdString();
  // A built-in extension is accepted only when the registry holds a writer for that type.
  const TIEFileType builtin = IESaverForExtension(name);
  if (builtin != ftUnknown) {
    const TIEFormatEntry* e = FindFormatByType(builtin);
    return e != nullptr && e->Writer != nullptr ? builtin : ftUnknown;
  }
  const std::string ext = Ext(path);
  // Other extensions are looked up in the registry; only entries with a writer and a type ordered
  // after ftJ2K are taken.
  const TIEFormatEntry* e = ext.empty() ? nullptr : FindFormatByExtension(ext);
  return e != nullptr && e->Writer != nullptr && e->FileType > ftJ2K ? static_cast<TIEFileType>(e->FileType)
                                                                      : ftUnknown;
}

bool SaveAtomically(ZIzaraRuDO& io, const QString& path, QString& reason) {
  const QFileInfo target(path);
  const QString dir = target.absolutePath();
  // Same folder, so the rename stays on one file system; same extension, since the writer
  // is chosen by it.
  QTemporaryFile temp(QDir(dir).filePath("." + target.completeBaseName() + ".XXXXXX." + target.suffix()));
  if (!temp.open()) {
    reason = QString("Cannot create a file in %1: %2").arg(QDir::toNativeSeparators(dir), temp.errorString());
    return false;
  }
  // The writer opens the file by path, so the handle is closed; the object still deletes the file
  // on return unless auto-removal is turned off.
  const QString tempPath = temp.fileName();
  temp.close();
  try {
    io.SaveToFile(tempPath.toStdString());
  } catch (const std::exception& e) {
    reason = QString::fromLocal8Bit(e.what());
    return false;  // the temporary removes itself
  }
  // A writer may stop without throwing; that counts as a failure, with a general message when it
  // gives no reason.
  if (io.Aborting()) {
    reason = io.AbortReason().empty() ? QString("The picture could not be written.")
                                      : QString::fromStdString(io.AbortReason());
    return false;
  }
  struct stat st {};
  const QByteArray finalName = QFile::encodeName(target.absoluteFilePath());
  // A replaced file keeps its permission bits, including setuid and sticky; a new one gets 0666
  // less the umask, so umask 022 gives 0644.
  const mode_t mode = ::stat(finalName.constData(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode();
  const QByteArray tempName = QFile::encodeName(tempPath);
  ::chmod(tempName.constData(), mode);
  // On failure the temporary is removed on return and the target is left as it was.
  if (::rename(tempName.constData(), finalName.constData()) != 0) {
    reason = QString("Cannot replace %1: %2").arg(target.fileName(), QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  temp.setAutoRemove(false);  // it is the target now
  return true;
}

void TSaveAsCommand::Report(const QString& message) {
  if (ReportError)
    ReportError(message);
  else
    QMessageBox::critical(window_, "Save As", message);
}

bool TSaveAsCommand::Run() {
  TSaveFileDialog dialog(window_);
  const std::string filter = BuildSaveFilter();
  dialog.SetFilter(filter);
  // Start from the picture's own name and type; a picture without a usable type goes to PNG.
  const QString current = QString::fromStdString(io_.Params().FileName);
  // The filter matching the current file's type is preselected, with PNG when the name gives no
  // writable type.
  TIEFileType want = SaveTypeForName(current);
  if (want == ftUnknown) want = ftPNG;
  const auto pairs = FilterPairs(filter);
  // Filter indexes are 1-based; each filter's default extension is put on a dummy name to find its
  // type, and the last match wins.
  for (size_t i = 0; i < pairs.size(); ++i)
    if (SaveTypeForName("x" + QString::fromStdString(DefaultExtFromPattern(pairs[i].second))) == want)
      dialog.SetFilterIndex(static_cast<int>(i) + 1);
  dialog.SetFileName(current.isEmpty() ? QDir::home().filePath("Untitled") : current);
  if (ConfirmOverwrite) dialog.OnConfirmOverwrite = ConfirmOverwrite;
  // A cancelled chooser writes nothing and returns false.
  const bool chosen = RunDialog ? RunDialog(dialog) : dialog.Execute();
  if (!chosen) return false;
  return SaveChosen(dialog.FileName(), dialog.FilterIndex());
}

bool TSaveAsCommand::SaveChosen(QString path, int filterIndex) {
  saved_.clear();
  TIEFileType type = SaveTypeForName(path);
  // For example, "photo.xyz" saved with the PNG filter becomes "photo.xyz.png".
  if (type == ftUnknown) {
    // An extension no writer takes: the chosen type's is added.
    const QString pattern = QString::fromStdString(FilterPattern(BuildSaveFilter(), filterIndex));
    path += QString::fromStdString(DefaultExtFromPattern(pattern.toStdString()));
    type = SaveTypeForName(path);
    if (type == ftUnknown) {
      Report("No writer is installed for this type of file.");
      return false;
    }
    // The name changed after the chooser checked it, so an existing file at the new name is
    // confirmed here.
    if (QFileInfo::exists(path) &&
        !(ConfirmOverwrite ? ConfirmOverwrite(path) : AskReplaceFile(window_, "Save As", path)))
      return false;
  }
  // The form offers the chosen type's options; a type without any goes straight on.
  io_.Params().FileType = type;
  // The form appears only when the type has options to show; cancelling it aborts the save.
  if (PreviewSetShowsAnything(PreviewFormatSet(2, type)) && !io_.DoPreviews(2)) return false;
  QString reason;
  if (!SaveAtomically(io_, path, reason)) {
    Report(QString("Could not save \"%1\".\n%2").arg(QFileInfo(path).fileName(), reason));
    return false;
  }
  // The new name becomes the picture's file, so the next Save As starts from it.
  io_.Params().FileName = path.toStdString();
  saved_ = path;
  return true;
}
