// Printing without a printer: the Print command asks where the PDF goes (the picture's
// name and folder by default), asks before replacing one, titles the PDF with its file
// name and says in the status bar where it went; Print Setup only applies settings.
#include <QDialogButtonBox>
#include <QFile>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>

#include "app/print_to_file.h"
#include "dialogs/file_chooser.h"
#include "dialogs/save_file_dialog.h"
#include "io/image_io.h"
#include "platform/printer.h"
#include "print/print_dialogs.h"
#include "print/print_form.h"
#include "print/printer_setup.h"
#include "tests/app/desktop_fixture.h"

namespace {

// Runs the external PDF info tool for up to 30 seconds and returns the trimmed text after the
// first "Title:" line. For example, "Title:   holiday photo.pdf" gives "holiday photo.pdf". It
// returns an empty string on a timeout or when no title line is found.
QString PdfTitle(const QString& pdf) {
  QProcess p;
  p.start("pdfinfo", {pdf});
  if (!p.waitForFinished(30000)) return {};
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
    if (line.startsWith("Title:")) return line.mid(6).trimmed();
  return {};
}

struct PrintToFile : DesktopFixture {
  void SetUp() override {
    DesktopFixture::SetUp();
    // Skipped when an installed printer takes the jobs, because then no file dialog would appear.
    if (!Printer().PrintsToFile()) GTEST_SKIP() << "an installed printer takes the jobs";
    // The name contains a space, so the default PDF name and the status text are checked with a
    // space in them.
    picture = Bmp("holiday photo.bmp", 30, 20);
    ASSERT_TRUE(Shell().Open(picture));
  }
  // Runs the Print command and presses the print form's OK; answers whether it closed.
  bool PrintWithOk() {
    bool closed = false;
    // Queued so that it runs inside the print form's modal loop, which SpeedButton1Click starts.
    // When OK leaves the form open, Cancel ends the loop so the command can return.
    QTimer::singleShot(0, [&] {
      auto* form = dynamic_cast<TIEPrintForm*>(QApplication::activeModalWidget());
      if (form == nullptr) return;
      form->findChild<QPushButton*>("Button1")->click();
      closed = !form->isVisible();
      if (!closed) form->findChild<QPushButton*>("Button2")->click();
    });
    // Blocks until the print form closes, so closed has been set by the time it is returned.
    w->SpeedButton1Click();
    return closed;
  }
  QString picture;
};

}  // namespace

TEST(PrintToFileNames, TheDefaultIsThePicturesNameWithPdfInItsFolder) {
  // Only the last extension is replaced: "cat.v1.jpg" becomes "cat.v1.pdf". An empty picture name
  // falls back to Untitled.pdf.
  EXPECT_EQ(DefaultPdfName("/home/u/Pictures/cat.v1.jpg"), "/home/u/Pictures/cat.v1.pdf");
  EXPECT_TRUE(DefaultPdfName("").endsWith("/Untitled.pdf"));
}

TEST_F(PrintToFile, AsksForTheFileTitlesThePdfAndReportsWhereItWent) {
  QString suggested;
  Shell().PrintToFile().RunDialog = [&](TSaveFileDialog& d) {
    d.OnShown = [&](TIEFileChooser& c, QDialog&) {
      // Records the suggestion exactly as the chooser shows it: its folder joined with its file
      // name text.
      suggested = QDir(c.Folder()).filePath(c.FileNameText());
      c.Confirm();  // takes the suggestion
    };
    return d.Execute();
  };
  EXPECT_TRUE(PrintWithOk());
  const QString pdf = QDir(dir).filePath("holiday photo.pdf");
  EXPECT_EQ(suggested, pdf);
  ASSERT_TRUE(QFile::exists(pdf));
  EXPECT_EQ(PdfTitle(pdf), "holiday photo.pdf");
  EXPECT_EQ(w->statusBar()->currentMessage(), "Printed to " + pdf);
}

TEST_F(PrintToFile, AnExistingPdfIsKeptUnlessTheUserAgrees) {
  const QString pdf = QDir(dir).filePath("holiday photo.pdf");
  {
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("older");
  }
  bool agree = false;
  int asked = 0;
  Shell().PrintToFile().RunDialog = [&](TSaveFileDialog& d) {
    // Counts every overwrite question and answers with the current value of agree.
    d.OnConfirmOverwrite = [&](const QString&) {
      ++asked;
      return agree;
    };
    d.OnShown = [&](TIEFileChooser& c, QDialog& window) {
      c.Confirm();
      // When the overwrite is refused, the chooser stays open, so it is rejected here to end its
      // loop.
      if (window.isVisible()) window.reject();
    };
    return d.Execute();
  };
  // Refused: nothing printed and the print form stays open.
  EXPECT_FALSE(PrintWithOk());
  EXPECT_EQ(asked, 1);
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "older");
  f.close();

  agree = true;
  // The same file is printed again, and this time the overwrite is allowed.
  EXPECT_TRUE(PrintWithOk());
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(PdfTitle(pdf), "holiday photo.pdf");
}

TEST_F(PrintToFile, PrintSetupConfirmsWithOk) {
  TPrinterSetupDialog setup;
  QString okText;
  // Runs inside Execute's modal loop. It reads the OK caption from every button box in the dialog
  // and then rejects it, so nothing is applied.
  QTimer::singleShot(0, [&] {
    QDialog* d = setup.Handle();
    if (d == nullptr) return;
    for (QDialogButtonBox* box : d->findChildren<QDialogButtonBox*>())
      if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) okText = ok->text();
    d->reject();
  });
  TPrinter printer;
  setup.Execute(printer, w.get(), "Print Setup");
  EXPECT_EQ(okText, "OK");
}
