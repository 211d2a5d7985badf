// TPrinterSetupDialog: the printer-setup component of the print dialogs. On this platform it
// shows Qt's print dialog (the CUPS printers, or a PDF file when there is none) and hands
// the chosen device and paper to the printer object.
#pragma once
#include <QPointer>
#include <string>

#include "platform/component.h"

class QDialog;
class QPrinter;
class QWidget;
class TPrinter;

class TPrinterSetupDialog : public TComponent {
 public:
  explicit TPrinterSetupDialog(TComponent* owner = nullptr);
  ~TPrinterSetupDialog() override;

  // Shows the dialog modally for printer (owner: the window it is modal to, may be null);
  // on OK the printer takes what was chosen. Answers whether the dialog closed with OK.
  bool Execute(TPrinter& printer, QWidget* owner, const std::string& caption);
  // The dialog window while it is shown; null otherwise.
  QDialog* Handle() const { return handle_; }

 private:
  QPointer<QDialog> handle_;
};

// The device chosen in the dialog, given to the printer object: an installed printer by name,
// or a PDF file by its path; and the paper, in inches as oriented.
void ApplyPrinterChoice(const QPrinter& chosen, TPrinter& printer);
// The device the dialog starts from: the printer object's printer or PDF file and its paper.
void PreparePrinterChoice(const TPrinter& printer, QPrinter& chosen);
