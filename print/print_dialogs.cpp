/*
 * Connects the I/O component's print-dialog slot to the two print forms and keeps one printer
 * object for the process. IEExecutePrintDialog builds the form for the mode, gives it the
 * component's unit, language and font, and lets OnIOPreview adjust it. It then runs the form
 * modally, and the unique_ptr frees the form when the call returns.
 */
#include "print/print_dialogs.h"

#include <QApplication>
#include <memory>

#include "io/image_io.h"
#include "platform/printer.h"
#include "print/print_form_compact.h"
#include "print/print_form_full.h"

void IEInstallPrintDialogs() { IESetPrintDialogRunner(&IEExecutePrintDialog); }

bool IEExecutePrintDialog(ZIzaraRuDO& io, int mode) {
  QWidget* owner = QApplication::activeWindow();
  std::unique_ptr<TIEPrintForm> form;
  if (mode == 0)
    form = std::make_unique<Tfieprnform2>(owner);
  else if (mode == 1)
    form = std::make_unique<tfieprnform1>(owner);
  else
    return false;
  form->SetPrintIO(&io);
  form->SetMeasureUnit(io.DialogsMeasureUnit());
  form->SetLanguage(io.MsgLanguage());
  form->SetPreviewFont(io.PreviewFont());
  // OnIOPreview receives the form as a QDialog pointer, which AsPrintForm turns back into a
  // TIEPrintForm.
  if (io.OnIOPreview) io.OnIOPreview(&io, static_cast<QDialog*>(form.get()));
  return form->exec() == QDialog::Accepted;
}

TIEPrintForm* AsPrintForm(void* PreviewForm) {
  return PreviewForm != nullptr ? qobject_cast<TIEPrintForm*>(static_cast<QDialog*>(PreviewForm)) : nullptr;
}

TPrinter& Printer() {
  // Never freed: the printer's device must not outlive the application object's teardown order.
  static TPrinter* const printer = new TPrinter();
  return *printer;
}
