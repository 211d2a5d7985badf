// TIEPrintForm: what the two print dialogs share. Both read their seven edits, nine position
// buttons and size-mode list into the layout settings of the print layout, draw the page
// preview into their view DovavOdView1 on every change, print one page from their print
// control, and run the printer setup. The controls themselves are built by each dialog.
#pragma once
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "io/image_io.h"
#include "print/print_numbers.h"

class QComboBox;
class QLineEdit;
class QToolButton;
class TIEUpDown;
class TPrinter;
class TPrinterSetupDialog;
class VOviroZuZadi;
struct TFont;

class TIEPrintForm : public QDialog {
  Q_OBJECT

 public:
  explicit TIEPrintForm(QWidget* parent = nullptr);
  ~TIEPrintForm() override;

  // The component printed from (not owned).
  ZIzaraRuDO* PrintIO() const { return printio_; }
  void SetPrintIO(ZIzaraRuDO* io) { printio_ = io; }
  TIEDialogsMeasureUnit MeasureUnit() const { return measureunit_; }
  virtual void SetMeasureUnit(TIEDialogsMeasureUnit unit) { measureunit_ = unit; }
  // The title of the print job; empty by default.
  const std::string& PrintJobTitle() const { return printjobtitle_; }
  void SetPrintJobTitle(const std::string& title) { printjobtitle_ = title; }

  // Asked just before a page is printed; false cancels that print (the form stays open).
  // The application uses it to ask where a PDF goes when there is no printer.
  std::function<bool(TIEPrintForm& form)> OnBeforePrint;
  // Told after a print was attempted, with its outcome.
  std::function<void(TIEPrintForm& form, bool printed)> OnAfterPrint;
  // Whether the last print request was cancelled by OnBeforePrint.
  bool PrintCancelled() const { return printcancelled_; }
  // Sets every caption and hint from the word table.
  virtual void SetLanguage(TMsgLanguage language) = 0;
  // The form's font (the I/O component's PreviewFont).
  void SetPreviewFont(const TFont& font);

  // The printer previewed and printed on: the one set here (not owned), else the process's.
  TPrinter& Printer() const;
  void SetPrinter(TPrinter* printer) { printer_ = printer; }

  VOviroZuZadi& DovavOdView1() { return *view_; }
  TPrinterSetupDialog& PrinterSetupDialog1() { return *setup_; }

  // The layout settings the controls stand for now, in inches.
  TPrintLayoutSettings Settings() const;
  // Reads the controls; with the print control as Sender prints one page, otherwise draws
  // the preview page into DovavOdView1 and updates the view.
  virtual void UpdatePreview(QObject* Sender);
  // One up-down step of an edit's value (kept at 0 or above); the text change updates the preview.
  void StepEditValue(QLineEdit* edit, TUDBtnType direction, double step);
  // The platform's printer-setup dialog for Printer(), then UpdatePreview.
  void PrinterSetup();

  // How often the preview was drawn and pages were printed by this form.
  int PreviewsDrawn() const { return previews_; }
  int PagesPrinted() const { return pages_; }

 protected:
  void showEvent(QShowEvent* event) override;
  // Runs once, when the form is first shown.
  virtual void FormActivate() = 0;
  // The control whose UpdatePreview prints.
  virtual QObject* PrintControl() const = 0;
  // False while the preview must not be drawn.
  virtual bool CanPreview() const { return true; }
  // The word the printer-setup dialog is captioned with.
  virtual std::string PrinterSetupCaption() const = 0;

  // Builders for the dialogs' controls; every edit and position button updates the preview.
  QLineEdit* MakeEdit(QWidget* parent, const char* name, const char* text, int x, int y, int w);
  TIEUpDown* MakeUpDown(QWidget* parent, const char* name, QLineEdit* edit, double step, int x, int y);
  QToolButton* MakePositionButton(QWidget* parent, int index, int x, int y, int w, int h, bool flat);
  QComboBox* MakeSizeCombo(QWidget* parent, int x, int y, int w);
  void MakePreviewView(QWidget* parent);
  // Places the form at the centre of the screen.
  void CenterOnScreen();

  QLineEdit *leftedit_ = nullptr, *topedit_ = nullptr, *rightedit_ = nullptr, *bottomedit_ = nullptr;
  QLineEdit *widthedit_ = nullptr, *heightedit_ = nullptr, *gammaedit_ = nullptr;
  QToolButton* positions_[9] = {};
  QComboBox* sizecombo_ = nullptr;
  std::unique_ptr<VOviroZuZadi> view_;

 private:
  ZIzaraRuDO* printio_ = nullptr;
  TIEDialogsMeasureUnit measureunit_ = ieduInches;
  std::string printjobtitle_;
  TPrinter* printer_ = nullptr;
  std::unique_ptr<TPrinterSetupDialog> setup_;
  bool activated_ = false;
  bool printcancelled_ = false;
  int previews_ = 0, pages_ = 0;
};

// Steps of the up-down buttons.
constexpr double kLengthStep = 0.01;
constexpr double kGammaStep = 0.1;
