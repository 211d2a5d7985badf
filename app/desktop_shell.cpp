/*
 * Attaches a helper object to the main window that adds desktop features: it relabels the window's
 * own menu actions by object name, adds Open Recent, Save As and an Edit menu, routes dropped
 * files to opening, installs printing into a named file on the view's I/O component, and keeps
 * recent files, the last folder and the window session in the settings store. For() returns the
 * shell already attached to the window, or makes one. Open and OpenList go through the window's
 * OpenPictureFile and keep the recent list, its stored copy and its menu in step. The window's
 * Close event triggers SaveSession.
 */
#include "app/desktop_shell.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include "app/clipboard_commands.h"
#include "app/drop_open.h"
#include "app/main_window.h"
#include "app/print_to_file.h"
#include "app/save_as.h"
#include "app/settings_store.h"
#include "dialogs/open_dialog.h"
#include "io/image_io.h"
#include "view/image_view.h"

namespace {

// How long status-bar messages stay, in milliseconds: 8000 is 8 seconds.
constexpr int kStatusTimeout = 8000;

// Searches every child of w by object name, so actions made by the window itself can be found;
// null when there is none.
QAction* FindAction(QWidget& w, const char* name) { return w.findChild<QAction*>(name); }

// A missing action is skipped without notice; an empty keys keeps whatever shortcut the action
// already has.
void SetCaption(QWidget& w, const char* name, const char* caption, const QKeySequence& keys = {}) {
  if (QAction* a = FindAction(w, name)) {
    a->setText(caption);
    if (!keys.isEmpty()) a->setShortcut(keys);
  }
}

// The action is parented to w, so the window deletes it.
QAction* NewAction(QWidget& w, const char* name, const char* caption, const QKeySequence& keys) {
  auto* a = new QAction(caption, &w);
  a->setObjectName(name);
  a->setShortcut(keys);
  return a;
}

}  // namespace

// Looks only among w's direct children, by the name the constructor sets; a new shell is parented
// to w and goes away with it.
TDesktopShell& TDesktopShell::For(TfrmZentrix& w) {
  if (auto* shell = w.findChild<TDesktopShell*>("DesktopShell", Qt::FindDirectChildrenOnly)) return *shell;
  return *new TDesktopShell(w);
}

// The recent list is loaded before InstallMenus, because InstallMenus ends by building Open Recent
// from it.
TDesktopShell::TDesktopShell(TfrmZentrix& w)
    : QObject(&w),
      w_(w),
      settings_(std::make_unique<TSettingsStore>()),
      printtofile_(std::make_unique<TPrintToFile>(&w, w.statusBar())) {
  setObjectName("DesktopShell");
  recent_.SetItems(settings_->RecentFiles());
  InstallMenus();
  // The drop opener is parented to the window, and dropped files take the same path as a list of
  // files from the command line.
  new TDropOpener(&w, [this](const QStringList& files) { OpenList(files); });
  printtofile_->Install(w.Image().ImageIO());
  // Lets eventFilter see the window's Close event so the session is saved.
  w.installEventFilter(this);
}

TDesktopShell::~TDesktopShell() = default;

void TDesktopShell::InstallMenus() {
  QMenuBar* bar = w_.menuBar();
  QMenu* file = bar->findChild<QMenu*>("File1");
  QMenu* help = bar->findChild<QMenu*>("Help1");
  // Without a File menu nothing is added; recentmenu_ stays null, and RebuildRecentMenu then only
  // prunes the list.
  if (file == nullptr) return;
  file->setTitle("&File");
  if (help != nullptr) help->setTitle("&Help");
  if (auto* view = bar->findChild<QMenu*>("View1")) view->setTitle("&View");
  SetCaption(w_, "SaveImage1", "&Load Image", QKeySequence::Open);
  SetCaption(w_, "Import1", "&Import");
  SetCaption(w_, "PrintPreview", "&Print", QKeySequence::Print);
  SetCaption(w_, "Exit1", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_Q));
  SetCaption(w_, "About1", "&About", QKeySequence(Qt::Key_F1));

  // Open Recent and Save As follow Load Image.
  QAction* import = FindAction(w_, "Import1");
  // Both are inserted before Import, giving Load Image, Open Recent, Save As, a separator, then
  // Import; with no Import action, Qt appends them at the end.
  recentmenu_ = new QMenu("Open &Recent", file);
  recentmenu_->setObjectName("OpenRecent1");
  // Rebuilt each time the menu opens, so files deleted since the last rebuild are pruned first.
  connect(recentmenu_, &QMenu::aboutToShow, this, [this] { RebuildRecentMenu(); });
  file->insertMenu(import, recentmenu_);
  QAction* saveAs = NewAction(w_, "SaveAs1", "Save &As...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  connect(saveAs, &QAction::triggered, this, [this] { SaveAs(); });
  file->insertAction(import, saveAs);
  file->insertSeparator(import);
  RebuildRecentMenu();

  auto* edit = new QMenu("&Edit", bar);
  edit->setObjectName("Edit1");
  QAction* copy = NewAction(w_, "Copy1", "&Copy", QKeySequence::Copy);
  connect(copy, &QAction::triggered, this, [this] { Copy(); });
  QAction* paste = NewAction(w_, "Paste1", "&Paste", QKeySequence::Paste);
  connect(paste, &QAction::triggered, this, [this] { Paste(); });
  edit->addAction(copy);
  edit->addAction(paste);
  // Right after File, before whatever menus the window has next.
  const QList<QAction*> menus = bar->actions();
  const qsizetype at = menus.indexOf(file->menuAction());
  // With File, View and Help, at is 0 and Edit goes before View; when File is the last menu, a
  // null position appends Edit.
  bar->insertMenu(at + 1 < menus.size() ? menus[at + 1] : nullptr, edit);
}

void TDesktopShell::RebuildRecentMenu() {
  // Saves only when Prune reports that it removed entries.
  if (recent_.Prune()) StoreRecent();
  if (recentmenu_ == nullptr) return;
  recentmenu_->clear();
  int n = 0;
  for (const QString& path : recent_.Items()) {
    ++n;
    // A number as mnemonic; "&" in a file name must show as itself.
    const QString caption = QString("&%1 %2").arg(n % 10).arg(QFileInfo(path).fileName().replace("&", "&&"));
    QAction* a = recentmenu_->addAction(caption);
    a->setToolTip(path);
    a->setData(path);
    // path is captured by value, so each action keeps its own file even after the list is rebuilt.
    connect(a, &QAction::triggered, this, [this, path] { Open(path); });
  }
  // An empty list leaves the submenu disabled.
  recentmenu_->setEnabled(n > 0);
}

void TDesktopShell::StoreRecent() {
  settings_->SetRecentFiles(recent_.Items());
  settings_->Sync();
}

bool TDesktopShell::Open(const QString& path) {
  // A failed path leaves the recent list; the list is stored and the menu rebuilt in both cases.
  const bool ok = w_.OpenPictureFile(path);
  if (ok)
    recent_.Add(path);
  else
    recent_.Remove(path);
  StoreRecent();
  RebuildRecentMenu();
  return ok;
}

bool TDesktopShell::OpenList(const QStringList& files) {
  if (files.isEmpty()) return false;
  QStringList paths;
  // Made absolute, so recent and browse entries do not depend on the working directory.
  for (const QString& f : files) paths << QFileInfo(f).absoluteFilePath();
  // One file browses its folder, as when chosen in the open dialog; several browse themselves.
  if (paths.size() > 1) w_.SetBrowseList(paths, 0);
  return Open(paths.front());
}

void TDesktopShell::PrepareOpenDialog(TOpenDovavOdDialog& dialog) {
  const QString folder = settings_->LastFolder();
  // A remembered folder that no longer exists is ignored, and the dialog keeps its own start
  // folder.
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) dialog.SetInitialDir(folder.toStdString());
}

void TDesktopShell::RememberFolderOf(const QString& path) {
  settings_->SetLastFolder(QFileInfo(path).absolutePath());
  settings_->Sync();
}

void TDesktopShell::SaveAs() {
  TSaveAsCommand command(&w_, w_.Image().ImageIO());
  // When Run reports nothing saved, neither the recent list nor the status bar changes.
  if (!command.Run()) return;
  recent_.Add(command.SavedPath());
  StoreRecent();
  w_.statusBar()->showMessage(QString("Saved %1").arg(QDir::toNativeSeparators(command.SavedPath())),
                              kStatusTimeout);
}

void TDesktopShell::Copy() {
  if (!CopyPicture(w_.Image())) w_.statusBar()->showMessage("There is no picture to copy.", kStatusTimeout);
}

void TDesktopShell::Paste() {
  if (!PastePicture(w_.Image())) w_.statusBar()->showMessage("The clipboard holds no picture.", kStatusTimeout);
}

void TDesktopShell::RestoreSession() {
  settings_->RestoreWindow(w_);
  settings_->RestoreViewerOptions(w_);
}

void TDesktopShell::SaveSession() {
  settings_->SaveWindow(w_);
  settings_->SaveViewerOptions(w_);
  // The recent list is written with the window and viewer options so that a single Sync flushes
  // all of them.
  settings_->SetRecentFiles(recent_.Items());
  settings_->Sync();
}

bool TDesktopShell::eventFilter(QObject* watched, QEvent* event) {
  // QObject::eventFilter returns false, so the Close still reaches the window after the save.
  if (watched == &w_ && event->type() == QEvent::Close) SaveSession();
  return QObject::eventFilter(watched, event);
}
