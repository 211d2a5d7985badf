// TIEFileChooser: the standard part of the open dialog on this platform — the folder line,
// the places bar, the file list, the file-name line, the type list and the two buttons — the
// area the preview and information panes are laid out around. It tells its owner about init,
// selection, folder and type changes and asks it before accepting a choice.
#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

class TIEFileChooser : public QWidget {
 public:
  explicit TIEFileChooser(QWidget* parent);

  // (description, pattern list) pairs and the one-based index selected among them.
  void SetFilters(const std::vector<std::pair<std::string, std::string>>& pairs, int index);
  // One-based index of the selected type.
  int FilterIndex() const;
  QString FilterPattern() const;

  // Lists dir (no change when it is not a folder); fires OnFolderChange.
  void SetFolder(const QString& dir);
  QString Folder() const { return folder_; }

  void SetFileNameText(const QString& text);
  // Puts the keyboard focus into the file-name line (where a dialog starts).
  void FocusFileName();
  // The caption of the confirming button ("Open", or "Save" for a save dialog).
  void SetConfirmText(const QString& text);
  QString FileNameText() const;
  void SetMultiSelect(bool on);
  void SetPlacesBarVisible(bool on);
  void SetShowHidden(bool on) { showhidden_ = on; }
  // The read-only box: shown or hidden, and its state.
  void SetReadOnlyBox(bool shown, bool checked);
  bool ReadOnlyChecked() const;
  // Appended to a typed name without an extension when the name as typed is not a file.
  void SetDefaultExt(const QString& ext) { defaultext_ = ext; }
  QString DefaultExt() const { return defaultext_; }
  void SetFileMustExist(bool on) { filemustexist_ = on; }

  // The full path of the file the user points at: the selected list entry, else the typed
  // name resolved against the folder; empty when there is none.
  QString CurrentPath() const;
  // The names the file-name line holds, resolved against the folder (several when quoted).
  QStringList ChosenPaths() const;
  // Selects the entry of path in the list (entering its folder first), as a click would.
  void SelectPath(const QString& path);
  // What the Open button does: a folder is entered, a choice is offered to OnFileOk.
  void Confirm();

  std::function<void()> OnSelectionChange;
  std::function<void()> OnFolderChange;
  std::function<void()> OnTypeChange;
  // Answers whether the chosen paths may close the dialog.
  std::function<bool(const QStringList& paths)> OnFileOk;
  std::function<void()> OnCancel;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Relist();
  void ItemActivated(QListWidgetItem* item);
  void SelectionChanged();
  QString Resolve(const QString& name) const;

  QLineEdit* lookin_ = nullptr;
  QToolButton* up_ = nullptr;
  QListWidget* places_ = nullptr;
  QListWidget* list_ = nullptr;
  QLineEdit* name_ = nullptr;
  QComboBox* types_ = nullptr;
  QCheckBox* readonly_ = nullptr;
  QPushButton* open_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QString folder_;
  QString defaultext_;
  bool showhidden_ = false;
  bool filemustexist_ = false;
  bool listing_ = false;
  std::vector<std::string> patterns_;
};
