// PrintDialog as the application calls it: the installed runner, the modes, what the form
// receives, OnIOPreview, OK printing one page into a PDF (read back with pdftoppm), Cancel
// printing nothing, and the full-window form printing while it stays open.
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>

#include "print/print_form_compact.h"
#include "print/print_form_full.h"
#include "tests/print_dialogs/print_dialog_driver.h"

namespace {

// Each PrintDialog run raises OnIOPreview with the form it made, so the handler is the only way to
// reach that form. It records what it received, then points the form at the fixture's printer so
// OK writes the fixture's PDF, and gives it the job title that pdfinfo looks for later.
struct RunDialog : PrintDialogFixture {
  void SetUp() override {
    PrintDialogFixture::SetUp();
    // Makes dot the decimal separator, matching the values the tests type into the edits.
    QLocale::setDefault(QLocale::c());
    // Every run hands its form to the test printer and remembers it.
    io.OnIOPreview = [this](void* Sender, void* PreviewForm) {
      ++previewEvents;
      sender = Sender;
      // On a null form, previewEvents still counts the call but nothing else is recorded or set.
      form = AsPrintForm(PreviewForm);
      if (form == nullptr) return;
      formUnit = form->MeasureUnit();
      formIO = form->PrintIO();
      form->SetPrinter(&printer);
      form->SetPrintJobTitle(title);
    };
  }
  // Whether the rendered page shows the picture's blue constant (90) at a point.
  static bool PictureAt(const QImage& page, int x, int y) { return std::abs(qBlue(page.pixel(x, y)) - 90) <= 12; }
  // Renders at 100 dpi, the printer's own resolution, so the 8 x 10 inch page comes back as 800 x
  // 1000 pixels. With -singlefile the file is written as page.png with no page number. A null
  // image means pdftoppm was not found; the caller turns that into a skip.
  QImage RenderPdf() {
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdftoppm.isEmpty()) return QImage();
    QProcess render;
    render.start(pdftoppm, {"-r", "100", "-png", "-singlefile", QString::fromStdString(pdf),
                            QString::fromStdString(dir + "/page")});
    EXPECT_TRUE(render.waitForFinished(60000));
    EXPECT_EQ(render.exitCode(), 0);
    return QImage(QString::fromStdString(dir + "/page.png"));
  }
  int previewEvents = 0;
  void* sender = nullptr;
  TIEPrintForm* form = nullptr;
  TIEDialogsMeasureUnit formUnit = ieduInches;
  ZIzaraRuDO* formIO = nullptr;
  std::string title = "Zentrix dialog page";
};

}  // namespace

// Modes 2 and -1 and a missing runner all answer false without making a form. The installed runner
// is restored so later tests still have it.
TEST_F(RunDialog, OtherModesAndAMissingRunnerAnswerFalse) {
  EXPECT_NE(IEPrintDialogRunner(), nullptr);
  EXPECT_FALSE(io.PrintDialog(2));
  EXPECT_FALSE(io.PrintDialog(-1));
  const TIEPrintDialogRunner installed = IEPrintDialogRunner();
  IESetPrintDialogRunner(nullptr);
  EXPECT_FALSE(io.PrintDialog(0));
  IESetPrintDialogRunner(installed);
  EXPECT_EQ(previewEvents, 0);  // no form was made
}

TEST_F(RunDialog, OkPrintsOnePageAndAnswersTrue) {
  // German with selectable centimetres is why the checks below expect the title "Drucken", a
  // visible GroupBox6 and ComboBox2 on index 1.
  io.SetMsgLanguage(msGerman);
  io.SetDialogsMeasureUnit(ieduSelectableDefCm);
  io.PreviewFont().Name = "DejaVu Sans";
  io.PreviewFont().Size = 11;
  int printed = -1;
  WhileModal([&](QWidget& w) {
    ASSERT_EQ(&w, static_cast<QWidget*>(form));
    EXPECT_EQ(w.objectName(), "fieprnform2");
    EXPECT_EQ(w.windowTitle(), "Drucken");
    EXPECT_EQ(w.font().pointSize(), 11);
    EXPECT_TRUE(w.findChild<QGroupBox*>("GroupBox6")->isVisible());
    EXPECT_EQ(w.findChild<QComboBox*>("ComboBox2")->currentIndex(), 1);
    // 2.54 cm margins: one inch on the page.
    for (const char* e : {"Edit1", "Edit2", "Edit3", "Edit4"}) SetEditText(w, e, "2.54");
    w.findChild<QToolButton*>("SpeedButton9")->click();  // bottom right
    w.findChild<QComboBox*>("ComboBox1")->setCurrentIndex(0);  // normal size: 4 x 3 inches
    w.findChild<QPushButton*>("Button1")->click();
    // Read inside the loop, while the form still exists.
    printed = form->PagesPrinted();
  });
  // Blocks until the form closes; the action queued by WhileModal runs inside that loop.
  EXPECT_TRUE(io.PrintDialog(0));
  EXPECT_EQ(previewEvents, 1);
  EXPECT_EQ(sender, &io);
  EXPECT_EQ(formIO, &io);
  EXPECT_EQ(formUnit, ieduSelectableDefCm);
  EXPECT_EQ(printed, 1);
  ASSERT_TRUE(QFile::exists(QString::fromStdString(pdf)));

  const QImage page = RenderPdf();
  if (page.isNull()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  ASSERT_EQ(page.width(), 800);
  ASSERT_EQ(page.height(), 1000);
  // Bottom right inside 1-inch margins: (300, 600) to (700, 900).
  for (int y = 605; y < 896; y += 10)
    for (int x = 305; x < 696; x += 10) ASSERT_TRUE(PictureAt(page, x, y)) << x << "," << y;
  // Points 5 pixels outside each edge, plus one in the empty upper area, must be pure white.
  for (const QPoint p : {QPoint(295, 750), QPoint(705, 750), QPoint(500, 595), QPoint(500, 905), QPoint(400, 300)})
    EXPECT_EQ(page.pixel(p) & 0xFFFFFF, 0xFFFFFFu) << p.x() << "," << p.y();

  const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
  if (!pdfinfo.isEmpty()) {
    QProcess info;
    info.start(pdfinfo, {QString::fromStdString(pdf)});
    ASSERT_TRUE(info.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QString::fromStdString(title)));
  }
}

// The form must have drawn its preview before Cancel (Button2). Nothing is printed, so the PDF
// file is never created.
TEST_F(RunDialog, CancelPrintsNothingAndAnswersFalse) {
  WhileModal([&](QWidget& w) {
    EXPECT_GT(form->PreviewsDrawn(), 0);
    w.findChild<QPushButton*>("Button2")->click();
  });
  EXPECT_FALSE(io.PrintDialog(0));
  EXPECT_EQ(previewEvents, 1);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
}

// The first run changes Edit1 and picks SpeedButton1, then WhileModal rejects it. The second run
// must show Edit1 at 1, the centre button and fit to page again, and the handler's title again.
TEST_F(RunDialog, EveryRunStartsFromTheDefaults) {
  WhileModal([&](QWidget& w) {
    SetEditText(w, "Edit1", "3");
    w.findChild<QToolButton*>("SpeedButton1")->click();
  });
  EXPECT_FALSE(io.PrintDialog(0));
  WhileModal([&](QWidget& w) {
    EXPECT_EQ(EditText(w, "Edit1"), "1");
    EXPECT_TRUE(w.findChild<QToolButton*>("SpeedButton5")->isChecked());
    EXPECT_EQ(w.findChild<QComboBox*>("ComboBox1")->currentIndex(), 1);
    EXPECT_EQ(form->PrintJobTitle(), title);
  });
  EXPECT_FALSE(io.PrintDialog(0));
  EXPECT_EQ(previewEvents, 2);
}

TEST_F(RunDialog, FullWindowPrintsAndStaysOpenUntilClosed) {
  bool openAfterPrint = false;
  int printed = 0;
  WhileModal([&](QWidget& w) {
    EXPECT_EQ(w.objectName(), "fieprnform1");
    EXPECT_TRUE(w.isMaximized());
    w.findChild<QToolButton*>("SpeedButton11")->click();
    openAfterPrint = w.isVisible();
    printed = form->PagesPrinted();
    w.findChild<QToolButton*>("SpeedButton12")->click();
  });
  // SpeedButton11 printed while the form stayed visible; SpeedButton12 then closed it with true.
  EXPECT_TRUE(io.PrintDialog(1));
  EXPECT_TRUE(openAfterPrint);
  EXPECT_EQ(printed, 1);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(pdf)));

  // Closed any other way the full form answers false.
  WhileModal([&](QWidget& w) { EXPECT_EQ(w.objectName(), "fieprnform1"); });
  // The action leaves the form open, so WhileModal rejects it.
  EXPECT_FALSE(io.PrintDialog(1));
}
