/*
 * Connects the printer object to Qt's QPrintDialog. PreparePrinterChoice loads the object's device
 * and paper into a QPrinter, Execute shows the dialog on that QPrinter, and ApplyPrinterChoice
 * copies the result back only when the dialog closes with OK. handle_ points at the dialog only
 * while exec runs.
 */
#include "print/printer_setup.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>

#include "platform/printer.h"

TPrinterSetupDialog::TPrinterSetupDialog(TComponent* owner) : TComponent(owner) {}

TPrinterSetupDialog::~TPrinterSetupDialog() = default;

void PreparePrinterChoice(const TPrinter& printer, QPrinter& chosen) {
  // An installed printer is chosen by name alone; its paper is left as Qt reports it.
  if (!printer.PrintsToFile()) {
    chosen.setPrinterName(QString::fromStdString(printer.PrinterName()));
    return;
  }
  chosen.setOutputFormat(QPrinter::PdfFormat);
  QString file = QString::fromStdString(printer.OutputFileName());
  // Without a file name the output goes to Zentrix.pdf in the Documents folder, or in the home
  // folder when there is no Documents folder or it does not exist.
  if (file.isEmpty()) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::homePath();
    file = QDir(dir).filePath(QStringLiteral("Zentrix.pdf"));
  }
  chosen.setOutputFileName(file);
  // A file's page is the whole sheet, so the printer object's page is the paper.
  if (printer.DpiX() > 0 && printer.DpiY() > 0 && printer.PageWidth() > 0 && printer.PageHeight() > 0) {
    const QSizeF inches(static_cast<double>(printer.PageWidth()) / printer.DpiX(),
                        static_cast<double>(printer.PageHeight()) / printer.DpiY());
    // The QPageSize is built portrait, and a wider sheet is transposed and marked landscape. For
    // example, 11 by 8.5 inches becomes an 8.5 by 11 page in landscape. FuzzyMatch lets the size
    // match a standard paper close to it.
    const bool landscape = inches.width() > inches.height();
    chosen.setPageSize(QPageSize(landscape ? inches.transposed() : inches, QPageSize::Inch, QString(),
                                 QPageSize::FuzzyMatch));
    chosen.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  }
}

void ApplyPrinterChoice(const QPrinter& chosen, TPrinter& printer) {
  if (chosen.outputFormat() == QPrinter::PdfFormat) {
    if (!chosen.outputFileName().isEmpty()) printer.SetOutputFileName(chosen.outputFileName().toStdString());
  } else if (!chosen.printerName().isEmpty()) {
    printer.SetPrinterName(chosen.printerName().toStdString());
  }
  // fullRect is the whole sheet in inches, as oriented, so a landscape choice gives a width
  // greater than the height.
  const QRectF paper = chosen.pageLayout().fullRect(QPageLayout::Inch);
  if (paper.width() > 0 && paper.height() > 0) printer.SetPageSizeInches(paper.width(), paper.height());
}

bool TPrinterSetupDialog::Execute(TPrinter& printer, QWidget* owner, const std::string& caption) {
  QPrinter chosen(QPrinter::HighResolution);
  PreparePrinterChoice(printer, chosen);
  QPrintDialog dialog(&chosen, owner);
  dialog.setObjectName(QString::fromStdString(Name().empty() ? std::string("PrinterSetupDialog") : Name()));
  dialog.setWindowTitle(QString::fromStdString(caption));
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  // The dialog only applies settings; printing starts from the print form.
  for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
    if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setText("OK");
  // Handle() is non-null only during exec. QPointer also clears itself if the dialog is destroyed.
  handle_ = &dialog;
  const bool ok = dialog.exec() == QDialog::Accepted;
  handle_ = nullptr;
  // On Cancel the printer object is left exactly as it was.
  if (ok) ApplyPrinterChoice(chosen, printer);
  return ok;
}
