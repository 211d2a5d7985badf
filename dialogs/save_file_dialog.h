// TSaveFileDialog: the file chooser in save mode. The user names a file in a folder and
// picks a type from a filter; a name without an extension takes the type's, and choosing
// another type changes the extension of the typed name. Naming a file that exists asks
// before it is replaced.
#pragma once
#include <QString>
#include <functional>
#include <string>

class QWidget;
class TIEFileChooser;
class QDialog;

class TSaveFileDialog {
 public:
  explicit TSaveFileDialog(QWidget* owner = nullptr) : owner_(owner) {}

  // Description and pattern pairs separated by "|", as the open dialog's filter.
  void SetFilter(const std::string& filter) { filter_ = filter; }
  void SetFilterIndex(int index) { filterindex_ = index; }
  int FilterIndex() const { return filterindex_; }
  void SetTitle(const QString& title) { title_ = title; }
  // The suggested file: its folder is listed and its name typed in.
  void SetFileName(const QString& path) { filename_ = path; }
  QString FileName() const { return filename_; }

  // Asked when the chosen file exists; false keeps the dialog open. The default asks the
  // user with a question box.
  std::function<bool(const QString& path)> OnConfirmOverwrite;
  // Called once the dialog is shown (tests and tools drive it from here).
  std::function<void(TIEFileChooser& chooser, QDialog& window)> OnShown;

  // True when the user chose a file; FileName and FilterIndex tell which.
  bool Execute();

  // The chooser while the dialog is shown; null otherwise.
  TIEFileChooser* Chooser() const { return chooser_; }

 private:
  bool ConfirmOverwrite(QWidget* parent, const QString& path);

  QWidget* owner_ = nullptr;
  std::string filter_;
  int filterindex_ = 1;
  QString title_ = "Save As";
  QString filename_;
  TIEFileChooser* chooser_ = nullptr;
};

// name with its extension replaced by the first one of pattern ("*.png;*.x" gives ".png");
// a pattern without an extension leaves name as it is.
QString WithPatternExtension(const QString& name, const QString& pattern);

// The question asked before a file is replaced; true when the user answers Yes.
bool AskReplaceFile(QWidget* parent, const QString& title, const QString& path);
