#include "platform/active_window.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

void* ActiveToolkitWindow() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr ? QApplication::activeWindow() : nullptr;
}

void ActivateToolkitWindow(void* window) {
  if (window == nullptr || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  // The window may have been closed meanwhile: only a live top-level widget is activated.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w == window) {
      w->activateWindow();
      return;
    }
}
