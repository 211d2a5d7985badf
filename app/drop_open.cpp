/*
 * Turns drags onto the main window into a list of existing local files and hands that list to the
 * callback given at construction. Enter and move events are accepted only when at least one such
 * file is carried, so any other drag is shown as refused. The callback runs from the event queue,
 * after the drop itself has finished.
 */
#include "app/drop_open.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

QStringList DroppedFiles(const QMimeData* data) {
  QStringList files;
  if (data == nullptr || !data->hasUrls()) return files;
  // Non-local URLs, folders and missing files are skipped; the remaining files keep the drag's
  // order.
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile()) files << url.toLocalFile();
  return files;
}

TDropOpener::TDropOpener(QWidget* window, std::function<void(const QStringList&)> open)
    : QObject(window), open_(std::move(open)) {
  setObjectName("DropOpener");
  window->setAcceptDrops(true);
  window->installEventFilter(this);
}

bool TDropOpener::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* e = static_cast<QDropEvent*>(event);
      // Returning false without accepting lets the window refuse the drag.
      if (DroppedFiles(e->mimeData()).isEmpty()) return false;
      e->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      const QStringList files = DroppedFiles(e->mimeData());
      if (files.isEmpty()) return false;
      e->acceptProposedAction();
      // After the drag is over: opening may show a message box, which must not run inside
      // the drag's own event loop.
      QMetaObject::invokeMethod(this, [this, files] { open_(files); }, Qt::QueuedConnection);
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}
