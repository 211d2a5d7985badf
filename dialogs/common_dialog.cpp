/*
 * Base for the file dialogs: runs a descendant's dialog window application-modally and passes
 * close and show on to the assigned handlers.
 */
#include "dialogs/common_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

TIECommonDialog::TIECommonDialog(TComponent* owner) : TComponent(owner) {}

TIECommonDialog::~TIECommonDialog() = default;

int TIECommonDialog::TaskModalDialog(QDialog& dialog) {
  const QPointer<QWidget> active = QApplication::activeWindow();
  // Holds a reference to the guarded pointer, so a window destroyed while the dialog ran is
  // skipped instead of activated.
  struct Reactivate {
    const QPointer<QWidget>& window;
    ~Reactivate() {
      if (window) window->activateWindow();
    }
  } reactivate{active};
  dialog.setWindowModality(Qt::ApplicationModal);
  return dialog.exec();
}

void TIECommonDialog::DoClose() {
  if (OnClose) OnClose(this);
}

void TIECommonDialog::DoShow() {
  if (OnShow) OnShow(this);
}

bool TIECommonDialog::DoCanClose() { return true; }
