// TSettingsStore: what the application remembers between runs, in one INI file at the
// freedesktop place ($XDG_CONFIG_HOME/zentrix/zentrix.conf, ~/.config when unset): the main
// window's geometry and state, the open dialog's last folder, the recent files and the
// viewer's options (every checkable, named action of the window).
#pragma once
#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>

class QMainWindow;

class TSettingsStore {
 public:
  // The path is taken when the store is made, so a changed XDG_CONFIG_HOME is honoured.
  TSettingsStore();
  explicit TSettingsStore(const QString& fileName);

  static QString DefaultFileName();
  QString FileName() const { return settings_->fileName(); }

  void SaveWindow(const QMainWindow& w);
  // False when nothing was stored (the window keeps its own placement).
  bool RestoreWindow(QMainWindow& w);

  QString LastFolder() const;
  void SetLastFolder(const QString& folder);

  QStringList RecentFiles() const;
  void SetRecentFiles(const QStringList& files);

  void SaveViewerOptions(const QWidget& w);
  // Triggers each stored action whose state differs, so its handler applies the option.
  void RestoreViewerOptions(QWidget& w);

  // Any other value, by key ("Group/Name").
  QVariant Value(const QString& key, const QVariant& fallback = {}) const { return settings_->value(key, fallback); }
  void SetValue(const QString& key, const QVariant& value) { settings_->setValue(key, value); }

  void Sync() { settings_->sync(); }
  QSettings::Status Status() const { return settings_->status(); }

 private:
  std::unique_ptr<QSettings> settings_;
};
