/*
 * Runs a save dialog built around a TIEFileChooser inside a modal QDialog and keeps the typed
 * name's extension in step with the selected filter. Execute seeds the chooser from filename_ and
 * filterindex_, rewrites the name's extension whenever the type changes, and, when the named file
 * exists, asks before replacing it, through OnConfirmOverwrite if set and AskReplaceFile
 * otherwise. Only an accepted dialog with a chosen path updates filename_ and filterindex_.
 * chooser_ points at the chooser only while exec runs.
 */
#include "dialogs/save_file_dialog.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

#include "dialogs/file_chooser.h"
#include "dialogs/open_filter.h"

QString WithPatternExtension(const QString& name, const QString& pattern) {
  const QString ext = QString::fromStdString(DefaultExtFromPattern(pattern.toStdString()));
  // The extension must start with a dot, have at least one character after it and hold no "*"; if
  // not, or if the name is empty, the name is returned unchanged.
  if (!ext.startsWith('.') || ext.size() < 2 || ext.contains('*') || name.isEmpty()) return name;
  const QFileInfo fi(name);
  // Only the last suffix is replaced: "photo.tar.gz" with ".png" gives "photo.tar.png", while
  // "photo" gives "photo.png". Any folder in name is dropped by fileName.
  const QString base = fi.suffix().isEmpty() ? fi.fileName() : fi.completeBaseName();
  return base + ext;
}

bool AskReplaceFile(QWidget* parent, const QString& title, const QString& path) {
  return QMessageBox::question(parent, title,
                               QString("\"%1\" already exists.\nDo you want to replace it?")
                                   .arg(QFileInfo(path).fileName()),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool TSaveFileDialog::ConfirmOverwrite(QWidget* parent, const QString& path) {
  // A set OnConfirmOverwrite takes the place of the question box entirely.
  return OnConfirmOverwrite ? OnConfirmOverwrite(path) : AskReplaceFile(parent, title_, path);
}

bool TSaveFileDialog::Execute() {
  QDialog window(owner_);
  window.setObjectName("SaveDialog");
  window.setWindowTitle(title_);
  window.resize(600, 380);
  auto* chooser = new TIEFileChooser(&window);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(chooser);
  chooser->SetConfirmText("Save");
  chooser->SetReadOnlyBox(false, false);
  chooser->SetFilters(FilterPairs(filter_), filterindex_);
  const auto defaultExt = [chooser] {
    return QString::fromStdString(DefaultExtFromPattern(chooser->FilterPattern().toStdString()));
  };
  chooser->SetDefaultExt(defaultExt());
  const QFileInfo start(filename_);
  // Without a suggested file the listing starts in the user's home folder.
  chooser->SetFolder(start.absolutePath().isEmpty() || filename_.isEmpty() ? QDir::homePath()
                                                                            : start.absolutePath());
  chooser->SetFileNameText(WithPatternExtension(start.fileName(), chooser->FilterPattern()));
  chooser->OnTypeChange = [chooser, defaultExt] {
    chooser->SetDefaultExt(defaultExt());
    chooser->SetFileNameText(WithPatternExtension(chooser->FileNameText().trimmed(), chooser->FilterPattern()));
  };
  QString chosen;
  chooser->OnFileOk = [&](const QStringList& paths) {
    // Returning false keeps the dialog open, so anything but exactly one path is refused.
    if (paths.size() != 1) return false;
    const QFileInfo fi(paths.front());
    if (fi.exists() && !ConfirmOverwrite(&window, fi.absoluteFilePath())) return false;
    chosen = fi.absoluteFilePath();
    window.accept();
    return true;
  };
  chooser->OnCancel = [&window] { window.reject(); };
  chooser->FocusFileName();

  chooser_ = chooser;
  // The zero-delay timer fires once exec has started its event loop, so OnShown sees the window
  // already shown.
  if (OnShown) QTimer::singleShot(0, &window, [this, chooser, &window] { OnShown(*chooser, window); });
  const bool ok = window.exec() == QDialog::Accepted && !chosen.isEmpty();
  chooser_ = nullptr;
  if (ok) {
    filename_ = chosen;
    // The chooser is still alive here because window owns it and lives to the end of the method.
    filterindex_ = chooser->FilterIndex();
  }
  return ok;
}
