// TPrinter: the printer object. A job runs from BeginDoc to EndDoc (which ejects the page);
// between them Canvas() draws on the current page in device pixels. Installed printers are
// reached through CUPS; with an output file set, or when no printer is installed, the job
// becomes a PDF file. Qt's QPrinter stays behind this header.
#pragma once
#include <memory>
#include <string>
#include <vector>

class TCanvas;

class TPrinter {
 public:
  TPrinter();
  ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // Names of the installed printers, and the default one (empty when none).
  static std::vector<std::string> PrinterNames();
  static std::string DefaultPrinterName();

  // The printer jobs go to; empty while output goes to a PDF file.
  std::string PrinterName() const;
  // Selects an installed printer (and leaves PDF output); unknown names are ignored.
  void SetPrinterName(const std::string& name);
  // A non-empty path sends jobs into that PDF file; empty returns to the printer, if any.
  // Without a printer and without a path, BeginDoc picks a file in the documents folder.
  const std::string& OutputFileName() const { return output_file_; }
  void SetOutputFileName(const std::string& path);
  bool PrintsToFile() const;

  // Device resolution in dots per inch; SetResolution asks for one (the device may round
  // it). PDF output defaults to 300 dots per inch.
  int DpiX() const;
  int DpiY() const;
  void SetResolution(int dpi);
  // The paper, in inches (ignored for non-positive sizes).
  void SetPageSizeInches(double width, double height);
  // The printable page in device pixels (PDF output has no unprintable border).
  int PageWidth() const;
  int PageHeight() const;

  // The canvas of the current page; drawing outside a job does nothing.
  TCanvas& Canvas();
  const std::string& Title() const { return title_; }
  // Starts a job; false when the device cannot be opened.
  bool BeginDoc(const std::string& title);
  void NewPage();
  // Ends the job; the last page is ejected.
  void EndDoc();
  // Ends the job and discards what was sent (a PDF file being written is removed).
  void Abort();
  bool Printing() const { return printing_; }
  bool Aborted() const { return aborted_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string output_file_;
  std::string title_;
  bool printing_ = false;
  bool aborted_ = false;
};
