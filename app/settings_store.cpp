/*
 * Stores the application's remembered values in one INI file through QSettings. The window's
 * geometry and dock state, the open dialog's folder and the recent files each have a fixed key.
 * Viewer options are saved per checkable, named action under the "Viewer/" group. Window state is
 * restored only after the geometry has been restored.
 */
#include "app/settings_store.h"

#include <QAction>
#include <QDir>
#include <QMainWindow>
#include <QStandardPaths>

namespace {

constexpr const char* kGeometry = "MainWindow/Geometry";
constexpr const char* kState = "MainWindow/State";
constexpr const char* kLastFolder = "OpenDialog/LastFolder";
constexpr const char* kRecent = "RecentFiles/Files";
// Group prefix; an action named "ShowGrid" is stored as "Viewer/ShowGrid".
constexpr const char* kViewer = "Viewer/";

// The viewer's options are the window's checkable actions that have a name.
QList<QAction*> OptionActions(const QWidget& w) {
  QList<QAction*> out;
  // findChildren searches the whole tree, so actions in menus and toolbars are included.
  for (QAction* a : w.findChildren<QAction*>())
    if (a->isCheckable() && !a->objectName().isEmpty()) out << a;
  return out;
}

}  // namespace

TSettingsStore::TSettingsStore() : TSettingsStore(DefaultFileName()) {}

TSettingsStore::TSettingsStore(const QString& fileName)
    : settings_(std::make_unique<QSettings>(fileName, QSettings::IniFormat)) {}

QString TSettingsStore::DefaultFileName() {
  // GenericConfigLocation is $XDG_CONFIG_HOME (or ~/.config), read afresh on every call.
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath("zentrix/zentrix.conf");
}

void TSettingsStore::SaveWindow(const QMainWindow& w) {
  settings_->setValue(kGeometry, w.saveGeometry());
  settings_->setValue(kState, w.saveState());
}

bool TSettingsStore::RestoreWindow(QMainWindow& w) {
  const QByteArray geometry = settings_->value(kGeometry).toByteArray();
  // With no stored geometry, or geometry that cannot be applied, the state is not restored either.
  if (geometry.isEmpty() || !w.restoreGeometry(geometry)) return false;
  w.restoreState(settings_->value(kState).toByteArray());
  return true;
}

QString TSettingsStore::LastFolder() const { return settings_->value(kLastFolder).toString(); }

void TSettingsStore::SetLastFolder(const QString& folder) { settings_->setValue(kLastFolder, folder); }

QStringList TSettingsStore::RecentFiles() const { return settings_->value(kRecent).toStringList(); }

void TSettingsStore::SetRecentFiles(const QStringList& files) { settings_->setValue(kRecent, files); }

void TSettingsStore::SaveViewerOptions(const QWidget& w) {
  for (const QAction* a : OptionActions(w)) settings_->setValue(kViewer + a->objectName(), a->isChecked());
}

void TSettingsStore::RestoreViewerOptions(QWidget& w) {
  for (QAction* a : OptionActions(w)) {
    const QVariant v = settings_->value(kViewer + a->objectName());
    // trigger toggles the action and runs its handler, which setChecked alone would skip; keys
    // never stored and disabled actions are left as they are.
    if (v.isValid() && v.toBool() != a->isChecked() && a->isEnabled()) a->trigger();
  }
}
