// Turns double clicks on a widget into a call (the toolkit control has no double-click event).
#pragma once
#include <QEvent>
#include <QObject>
#include <functional>

class TDoubleClickFilter : public QObject {
 public:
  std::function<void()> OnDoubleClick;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick && OnDoubleClick) {
      OnDoubleClick();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};
