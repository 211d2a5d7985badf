/*
 * Sends a print that goes to a file into a PDF the user picks. Install hooks every preview form
 * the I/O component opens. BeforePrint fills the printer's output name and the job title before
 * printing, and AfterPrint reports the outcome in the status bar.
 */
#include "app/print_to_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStatusBar>

#include "dialogs/save_file_dialog.h"
#include "io/image_io.h"
#include "platform/printer.h"
#include "print/print_dialogs.h"
#include "print/print_form.h"

QString DefaultPdfName(const std::string& pictureFile) {
  if (!pictureFile.empty()) {
    const QFileInfo fi(QString::fromStdString(pictureFile));
    return fi.dir().filePath(fi.completeBaseName() + ".pdf");
  }
  QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // No usable documents folder falls back to the home folder.
  if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::homePath();
  return QDir(dir).filePath("Untitled.pdf");
}

void TPrintToFile::Install(ZIzaraRuDO& io) {
  // The hooks hold io and this by reference, so both must outlive every print form they are
  // attached to.
  io.OnIOPreview = [this, &io](void*, void* previewForm) {
    TIEPrintForm* form = AsPrintForm(previewForm);
    if (form == nullptr) return;
    form->OnBeforePrint = [this, &io](TIEPrintForm& f) { return BeforePrint(f, io.Params().FileName); };
    form->OnAfterPrint = [this](TIEPrintForm& f, bool printed) { AfterPrint(f, printed); };
  };
}

bool TPrintToFile::BeforePrint(TIEPrintForm& form, const std::string& pictureFile) {
  TPrinter& printer = form.Printer();
  // Real printers go on untouched; only file output needs a name.
  if (!printer.PrintsToFile()) return true;
  TSaveFileDialog dialog(&form);
  dialog.SetTitle("Print to File");
  dialog.SetFilter("PDF document (PDF)|*.pdf");
  dialog.SetFileName(DefaultPdfName(pictureFile));
  // A cancelled chooser returns false, which stops the print.
  if (!(RunDialog ? RunDialog(dialog) : dialog.Execute())) return false;
  QString path = dialog.FileName();
  // Any existing suffix is kept, so "report.PDF" and "scan.png" stay as typed.
  if (QFileInfo(path).suffix().isEmpty()) path += ".pdf";
  printer.SetOutputFileName(path.toStdString());
  form.SetPrintJobTitle(QFileInfo(path).fileName().toStdString());
  return true;
}

void TPrintToFile::AfterPrint(TIEPrintForm& form, bool printed) {
  TPrinter& printer = form.Printer();
  // Without a status bar, or for a real printer, nothing is reported.
  if (status_ == nullptr || !printer.PrintsToFile()) return;
  const QString file = QDir::toNativeSeparators(QString::fromStdString(printer.OutputFileName()));
  status_->showMessage(printed ? QString("Printed to %1").arg(file) : QString("Could not print to %1").arg(file));
}
