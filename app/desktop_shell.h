// TDesktopShell: what makes the main window a desktop citizen, attached to it as a child
// object: File > Open Recent and Save As, the Edit menu (Copy, Paste), mnemonics and
// shortcuts, dropped files, printing into a named PDF, and the settings kept between runs.
#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "app/recent_files.h"

class QMenu;
class TDropOpener;
class TfrmZentrix;
class TOpenDovavOdDialog;
class TPrintToFile;
class TSettingsStore;

// The desktop-file id the installed .desktop file and metainfo use.
inline constexpr const char* kDesktopFileId = "com.quorvel.Zentrix";

class TDesktopShell : public QObject {
 public:
  // The shell of w, made on first use.
  static TDesktopShell& For(TfrmZentrix& w);

  // Window placement and viewer options from the settings (the program calls it before the
  // window is first shown).
  void RestoreSession();
  // Everything into the settings file; runs when the window closes.
  void SaveSession();

  // Opens path in the window; on success it becomes the newest recent file, on failure it
  // leaves the recent list.
  bool Open(const QString& path);
  // Opens files[0]; several files become the browse list, a single one browses its folder.
  bool OpenList(const QStringList& files);

  // The open dialog starts in the folder last opened from; after a choice that folder is
  // remembered.
  void PrepareOpenDialog(TOpenDovavOdDialog& dialog);
  void RememberFolderOf(const QString& path);

  void SaveAs();
  void Copy();
  void Paste();

  TRecentFiles& Recent() { return recent_; }
  TSettingsStore& Settings() { return *settings_; }
  TPrintToFile& PrintToFile() { return *printtofile_; }
  // Rebuilds File > Open Recent from the list (missing files are dropped first).
  void RebuildRecentMenu();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit TDesktopShell(TfrmZentrix& w);
  ~TDesktopShell() override;
  void InstallMenus();
  void StoreRecent();

  TfrmZentrix& w_;
  std::unique_ptr<TSettingsStore> settings_;
  std::unique_ptr<TPrintToFile> printtofile_;
  TRecentFiles recent_;
  QMenu* recentmenu_ = nullptr;
};
