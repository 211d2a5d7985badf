#include "platform/gui_app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>

bool GuiApplicationExists() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

struct THeadlessApplication::Impl {
  int argc = 1;
  char name[8] = "zentrix";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QApplication> app;
};

THeadlessApplication::THeadlessApplication() : impl_(std::make_unique<Impl>()) {
  if (QCoreApplication::instance() != nullptr) return;
  // A command-line run must work without a display, whatever the environment names.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A widget application: tools also lay frames out in (unshown) widgets.
  impl_->app = std::make_unique<QApplication>(impl_->argc, impl_->argv);
}

THeadlessApplication::~THeadlessApplication() = default;
