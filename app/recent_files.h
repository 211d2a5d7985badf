// TRecentFiles: the File > Open Recent list, newest first, at most ten entries, no
// duplicates; files that no longer exist are dropped when the list is pruned.
#pragma once
#include <QString>
#include <QStringList>

class TRecentFiles {
 public:
  static constexpr int kMaxEntries = 10;

  const QStringList& Items() const { return items_; }
  // Takes a stored list: cleaned of empty names and duplicates, cut to kMaxEntries.
  void SetItems(const QStringList& items);
  // Puts path (made absolute) at the front.
  void Add(const QString& path);
  void Remove(const QString& path);
  // Drops entries whose file is gone; answers whether anything was dropped.
  bool Prune();
  void Clear() { items_.clear(); }

 private:
  QStringList items_;
};
