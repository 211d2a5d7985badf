// Printing without a printer: when a print would go to a PDF file, the user is asked for
// the file (default: the picture's name with ".pdf", in the picture's folder), asked before
// an existing one is replaced, the PDF is titled with its file name, and the status bar
// says where it went.
#pragma once
#include <QString>
#include <functional>
#include <string>

class QStatusBar;
class QWidget;
class TIEPrintForm;
class TSaveFileDialog;
class ZIzaraRuDO;

// The suggested PDF for a picture file: same folder and name, extension ".pdf". A picture
// without a file gets "Untitled.pdf" in the documents folder (the home folder without one).
QString DefaultPdfName(const std::string& pictureFile);

class TPrintToFile {
 public:
  TPrintToFile(QWidget* window, QStatusBar* status) : window_(window), status_(status) {}

  // Hooks into every print form io opens.
  void Install(ZIzaraRuDO& io);
  // What happens just before form prints: true to go on. Printers that are not files pass.
  bool BeforePrint(TIEPrintForm& form, const std::string& pictureFile);
  void AfterPrint(TIEPrintForm& form, bool printed);

  // How the file chooser runs (tests); default: the real dialog.
  std::function<bool(TSaveFileDialog& dialog)> RunDialog;

 private:
  QWidget* window_;
  QStatusBar* status_;
};
