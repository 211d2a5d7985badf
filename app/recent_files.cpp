/*
 * Keeps the recent-files list as absolute paths, so the same file given relatively and absolutely
 * counts once.
 */
#include "app/recent_files.h"

#include <QFileInfo>

namespace {

QString Normal(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

}  // namespace

void TRecentFiles::SetItems(const QStringList& items) {
  items_.clear();
  for (const QString& p : items) {
    if (p.isEmpty()) continue;
    const QString n = Normal(p);
    if (!items_.contains(n)) items_ << n;
    // Entries beyond ten are dropped.
    if (items_.size() == kMaxEntries) break;
  }
}

void TRecentFiles::Add(const QString& path) {
  if (path.isEmpty()) return;
  const QString n = Normal(path);
  // Removing first and then prepending moves a file that is already listed to the front instead of
  // listing it twice.
  items_.removeAll(n);
  items_.prepend(n);
  while (items_.size() > kMaxEntries) items_.removeLast();
}

void TRecentFiles::Remove(const QString& path) { items_.removeAll(Normal(path)); }

bool TRecentFiles::Prune() {
  const qsizetype before = items_.size();
  items_.removeIf([](const QString& p) { return !QFileInfo(p).isFile(); });
  return items_.size() != before;
}
