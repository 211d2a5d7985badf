/*
 * Wraps QPrinter behind TPrinter: Impl holds the device, the painter of the running job and the
 * resolution and paper the caller asked for, and Open rebuilds the device whenever the output
 * changes. BeginDoc opens the painter, which starts the job, and EndDoc or Abort ends it;
 * printing_ tracks this, and the setters are ignored while it is true. TPrinterCanvas draws only
 * through that painter.
 */
#include "platform/printer.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include "platform/canvas.h"

namespace {

constexpr int kPdfDpi = 300;

struct TPrinterState {
  std::unique_ptr<QPrinter> printer;
  QPainter painter;
  int resolution = 0;           // asked for by the caller; 0: the device's own
  double pagew = 0, pageh = 0;  // paper asked for, inches; 0: the device's own
};

// The canvas of a printer page: drawing goes through the job's painter, which must stay
// active for the whole job (opening a painter on a QPrinter starts a new job).
class TPrinterCanvas : public TCanvas {
 public:
  explicit TPrinterCanvas(TPrinterState& state) : state_(state) {}
  int DeviceDpiX() const override { return state_.printer->logicalDpiX(); }
  int DeviceDpiY() const override { return state_.printer->logicalDpiY(); }
  int DeviceWidth() const override { return state_.printer->width(); }
  int DeviceHeight() const override { return state_.printer->height(); }

 protected:
  QPaintDevice* BeginPaint() override { return nullptr; }  // a page cannot be read back
  QPainter* ActivePainter() override { return state_.painter.isActive() ? &state_.painter : nullptr; }

 private:
  TPrinterState& state_;
};

// A file name made of the job title's letters, digits, spaces and dashes.
QString PdfNameFor(const std::string& title) {
  QString name;
  for (const QChar c : QString::fromStdString(title))
    if (c.isLetterOrNumber() || c == ' ' || c == '-' || c == '_') name.append(c);
  name = name.trimmed();
  // An empty result, as for a title of only punctuation, falls back to a fixed name.
  return (name.isEmpty() ? QStringLiteral("Zentrix") : name) + QStringLiteral(".pdf");
}

}  // namespace

struct TPrinter::Impl : TPrinterState {
  TPrinterCanvas canvas{*this};

  // A fresh device for a printer (empty name: PDF output), with the caller's settings.
  void Open(const QString& printerName, const QString& pdfPath) {
    // An empty printer name, as when no default printer exists, selects PDF output.
    if (printerName.isEmpty()) {
      printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
      printer->setOutputFormat(QPrinter::PdfFormat);
      printer->setOutputFileName(pdfPath);
      // A file has no unprintable border: the page is the whole sheet.
      printer->setFullPage(true);
      printer->setResolution(resolution > 0 ? resolution : kPdfDpi);
    } else {
      // Each call makes a new QPrinter, so resolution and paper come back from the saved fields
      // rather than the old device.
      printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(printerName), QPrinter::HighResolution);
      if (resolution > 0) printer->setResolution(resolution);
    }
    ApplyPageSize();
  }
  void ApplyPageSize() {
    if (pagew <= 0 || pageh <= 0) return;
    printer->setPageSize(QPageSize(QSizeF(pagew, pageh), QPageSize::Inch, QString(), QPageSize::ExactMatch));
    printer->setPageOrientation(QPageLayout::Portrait);
  }
};

// With no printer installed the default name is empty, so a new printer starts on PDF output.
TPrinter::TPrinter() : impl_(std::make_unique<Impl>()) { impl_->Open(QPrinterInfo::defaultPrinterName(), QString()); }

TPrinter::~TPrinter() {
  if (printing_) EndDoc();
}

std::vector<std::string> TPrinter::PrinterNames() {
  std::vector<std::string> names;
  for (const QString& n : QPrinterInfo::availablePrinterNames()) names.push_back(n.toStdString());
  return names;
}

std::string TPrinter::DefaultPrinterName() { return QPrinterInfo::defaultPrinterName().toStdString(); }

std::string TPrinter::PrinterName() const {
  return PrintsToFile() ? std::string() : impl_->printer->printerName().toStdString();
}

void TPrinter::SetPrinterName(const std::string& name) {
  const QString n = QString::fromStdString(name);
  if (printing_ || n.isEmpty() || !QPrinterInfo::availablePrinterNames().contains(n)) return;
  // Choosing a printer forgets the PDF path, so a later switch to PDF makes BeginDoc choose a file
  // again.
  output_file_.clear();
  impl_->Open(n, QString());
}

void TPrinter::SetOutputFileName(const std::string& path) {
  if (printing_) return;
  output_file_ = path;
  // An empty path goes back to the default printer, or to PDF output without a file when none is
  // installed.
  impl_->Open(path.empty() ? QPrinterInfo::defaultPrinterName() : QString(), QString::fromStdString(path));
}

bool TPrinter::PrintsToFile() const { return impl_->printer->outputFormat() == QPrinter::PdfFormat; }

int TPrinter::DpiX() const { return impl_->printer->logicalDpiX(); }
int TPrinter::DpiY() const { return impl_->printer->logicalDpiY(); }

void TPrinter::SetResolution(int dpi) {
  if (printing_ || dpi <= 0) return;
  impl_->resolution = dpi;
  // Stored as well, because Open builds a fresh device that would otherwise lose it.
  impl_->printer->setResolution(dpi);
}

void TPrinter::SetPageSizeInches(double width, double height) {
  if (printing_ || !(width > 0) || !(height > 0)) return;
  impl_->pagew = width;
  impl_->pageh = height;
  impl_->ApplyPageSize();
}

int TPrinter::PageWidth() const { return impl_->printer->width(); }
int TPrinter::PageHeight() const { return impl_->printer->height(); }

TCanvas& TPrinter::Canvas() { return impl_->canvas; }

bool TPrinter::BeginDoc(const std::string& title) {
  if (printing_) return false;
  title_ = title;
  aborted_ = false;
  QPrinter& p = *impl_->printer;
  // A PDF job with no file chosen goes to the documents folder, or the home folder when that is
  // missing; the path stays in output_file_ so Abort can delete it.
  if (PrintsToFile() && output_file_.empty()) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::homePath();
    output_file_ = QDir(dir).filePath(PdfNameFor(title)).toStdString();
    p.setOutputFileName(QString::fromStdString(output_file_));
  }
  p.setDocName(QString::fromStdString(title));
  // Beginning the painter starts the job; false means the device could not be opened.
  printing_ = impl_->painter.begin(&p);
  return printing_;
}

void TPrinter::NewPage() {
  if (printing_) impl_->printer->newPage();
}

void TPrinter::EndDoc() {
  if (!printing_) return;
  impl_->painter.end();
  printing_ = false;
}

void TPrinter::Abort() {
  if (!printing_) return;
  impl_->printer->abort();
  impl_->painter.end();
  printing_ = false;
  aborted_ = true;
  // The partly written PDF is removed; nothing is deleted for a printer.
  if (PrintsToFile() && !output_file_.empty()) QFile::remove(QString::fromStdString(output_file_));
}
