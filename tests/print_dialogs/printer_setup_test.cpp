// What the printer-setup dialog starts from and what it hands back to the printer object: the
// PDF file and the paper with its orientation.
#include <QPageLayout>
#include <QPrinter>

#include "print/printer_setup.h"
#include "tests/print_dialogs/print_dialog_driver.h"

TEST_F(PrintDialogFixture, PrinterChoiceGoesBothWays) {
  QPrinter chosen(QPrinter::HighResolution);
  PreparePrinterChoice(printer, chosen);
  EXPECT_EQ(chosen.outputFormat(), QPrinter::PdfFormat);
  EXPECT_EQ(chosen.outputFileName().toStdString(), pdf);
  const QRectF paper = chosen.pageLayout().fullRect(QPageLayout::Inch);
  EXPECT_NEAR(paper.width(), 8, 0.01);
  EXPECT_NEAR(paper.height(), 10, 0.01);

  // The user turns the sheet and picks another file.
  const std::string other = dir + "/other.pdf";
  chosen.setOutputFileName(QString::fromStdString(other));
  chosen.setPageOrientation(QPageLayout::Landscape);
  ApplyPrinterChoice(chosen, printer);
  EXPECT_TRUE(printer.PrintsToFile());
  EXPECT_EQ(printer.OutputFileName(), other);
  EXPECT_EQ(printer.DpiX(), 100);
  EXPECT_EQ(printer.PageWidth(), 1000);
  EXPECT_EQ(printer.PageHeight(), 800);

  // A landscape page starts the next setup landscape.
  QPrinter again(QPrinter::HighResolution);
  PreparePrinterChoice(printer, again);
  EXPECT_EQ(again.pageLayout().orientation(), QPageLayout::Landscape);
  EXPECT_NEAR(again.pageLayout().fullRect(QPageLayout::Inch).width(), 10, 0.01);
}
