// TDropOpener: files and file:// URLs dropped on the main window open there; the first is
// shown and all of them form the browse list.
#pragma once
#include <QObject>
#include <QStringList>
#include <functional>

class QMimeData;

// The local files a drag carries (file:// URLs, in order); other URLs are ignored.
QStringList DroppedFiles(const QMimeData* data);

class TDropOpener : public QObject {
 public:
  // Watches window (which is made to accept drops); open gets the dropped files.
  TDropOpener(QWidget* window, std::function<void(const QStringList&)> open);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(const QStringList&)> open_;
};
