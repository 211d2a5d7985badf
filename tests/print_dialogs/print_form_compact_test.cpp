// The compact print dialog driven directly (shown without its modal loop): its controls by
// name, captions in two languages, the preview recomputed on every change and equal to the
// print layout's own preview, the up-down steps and the unit selector.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include "print/print_form_compact.h"
#include "print/printer_setup.h"
#include "print/up_down.h"
#include "tests/print_dialogs/print_dialog_driver.h"

namespace {

// The form is built directly and attached to the fixture's IO and printer. It is shown without a
// modal loop, so the tests can act on it and read isVisible. TearDown hides it.
struct CompactForm : PrintDialogFixture {
  void SetUp() override {
    PrintDialogFixture::SetUp();
    QLocale::setDefault(QLocale::c());
    Attach(form);
  }
  void TearDown() override { form.hide(); }
  // Unit and language are set before showing. processEvents lets the show be handled, and that
  // draws the first preview (PreviewsDrawn is 1 afterwards).
  void Show(TIEDialogsMeasureUnit unit = ieduInches, TMsgLanguage language = msEnglish) {
    form.SetMeasureUnit(unit);
    form.SetLanguage(language);
    form.show();
    QApplication::processEvents();
  }
  // A missing control fails the test but still returns null, so the caller's next access would
  // crash. Find is used only for controls that must exist.
  template <typename T>
  T* Find(const char* name) {
    T* w = form.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QString Title(const char* group) { return Find<QGroupBox>(group)->title(); }
  QString Text(const char* label) { return Find<QLabel>(label)->text(); }
  // The settings of a freshly opened dialog: margins 1 inch, centred, fit to page, 6 x 4, gamma 1.
  static TPrintLayoutSettings Defaults() {
    TPrintLayoutSettings s;
    s.MarginLeft = s.MarginTop = s.MarginRight = s.MarginBottom = 1;
    s.SpecWidth = 6, s.SpecHeight = 4;
    return s;
  }
  Tfieprnform2 form;
};

}  // namespace

TEST_F(CompactForm, ControlsByNameAndDefaults) {
  Show();
  EXPECT_EQ(form.objectName(), "fieprnform2");
  EXPECT_EQ(form.size(), QSize(664, 356));
  for (const char* g : {"GroupBox1", "GroupBox2", "GroupBox3", "GroupBox4", "GroupBox5", "GroupBox6"}) Find<QGroupBox>(g);
  const char* edits[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7"};
  const char* texts[] = {"1", "1", "1", "1", "6", "4", "1"};
  // Edits 1 to 7 pair with UpDown1 to UpDown7.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(EditText(form, edits[i]), texts[i]) << edits[i];
    EXPECT_NE(Find<TIEUpDown>(QString("UpDown%1").arg(i + 1).toLatin1().constData()), nullptr);
  }
  // The nine position buttons are numbered row by row: 3 top right, 5 centre, 7 bottom left, 9
  // bottom right. Only the centre one starts checked.
  for (int i = 1; i <= 9; ++i) {
    auto* b = Find<QToolButton>(QString("SpeedButton%1").arg(i).toLatin1().constData());
    EXPECT_TRUE(b->isCheckable());
    EXPECT_EQ(b->isChecked(), i == 5) << i;
  }
  auto* size = Find<QComboBox>("ComboBox1");
  EXPECT_EQ(size->count(), 4);
  EXPECT_EQ(size->currentIndex(), 1);  // set to fit to page when the form is activated
  // Width and height controls stay disabled until the size mode is "Specified size" (index 3).
  for (const char* w : {"Edit5", "Edit6", "Label5", "Label6", "Label7", "Label8"})
    EXPECT_FALSE(form.findChild<QWidget*>(w)->isEnabled()) << w;
  // With a fixed unit (inches here), the unit selector group is hidden.
  EXPECT_FALSE(Find<QGroupBox>("GroupBox6")->isVisible());
  EXPECT_TRUE(Find<QPushButton>("Button1")->isDefault());
  EXPECT_EQ(form.PrinterSetupDialog1().Name(), "PrinterSetupDialog1");
  EXPECT_EQ(form.PrintJobTitle(), "");

  VOviroZuZadi& v = form.DovavOdView1();
  EXPECT_EQ(v.Widget()->objectName(), "DovavOdView1");
  EXPECT_EQ(v.Widget()->parentWidget(), Find<QGroupBox>("GroupBox5"));
  EXPECT_EQ(v.BorderStyle(), bsNone);
  EXPECT_TRUE(v.Center());
  EXPECT_EQ(v.BackgroundStyle(), iebsCropShadow);
  EXPECT_DOUBLE_EQ(v.Zoom(), 100);
  // Showing the form drew exactly one preview.
  EXPECT_EQ(form.PreviewsDrawn(), 1);
  ExpectPreview(form, Defaults());
}

TEST_F(CompactForm, CaptionsInEnglishAndGerman) {
  Show();
  EXPECT_EQ(form.windowTitle(), "Print");
  EXPECT_EQ(Title("GroupBox1"), " Margins (inches) ");
  EXPECT_EQ(Title("GroupBox2"), " Position ");
  EXPECT_EQ(Title("GroupBox3"), " Size ");
  EXPECT_EQ(Title("GroupBox4"), " Gamma correction ");
  EXPECT_EQ(Title("GroupBox5"), " Preview ");
  EXPECT_EQ(Title("GroupBox6"), "Measure Units");
  const char* labels[] = {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7", "Label8", "Label9", "Label10"};
  const char* english[] = {"Top", "Left", "Right", "Bottom", "Width", "Height", "inches", "inches", "Value", "Units"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Text(labels[i]), english[i]) << labels[i];
  auto* size = Find<QComboBox>("ComboBox1");
  EXPECT_EQ(size->itemText(0), "Normal");
  EXPECT_EQ(size->itemText(1), "Fit to page");
  EXPECT_EQ(size->itemText(2), "Stretch to page");
  EXPECT_EQ(size->itemText(3), "Specified size");
  EXPECT_EQ(Find<QComboBox>("ComboBox2")->itemText(0), "inches");
  EXPECT_EQ(Find<QComboBox>("ComboBox2")->itemText(1), "Cm");
  EXPECT_EQ(Find<QPushButton>("Button1")->text(), "OK");
  EXPECT_EQ(Find<QPushButton>("Button2")->text(), "Cancel");
  EXPECT_EQ(Find<QPushButton>("Button4")->text(), "Print Setup...");

  // Switching language must relabel the controls without drawing another preview.
  const int previews = form.PreviewsDrawn();
  form.SetLanguage(msGerman);
  EXPECT_EQ(form.Language(), msGerman);
  EXPECT_EQ(form.windowTitle(), "Drucken");
  EXPECT_EQ(Title("GroupBox1"), QString::fromUtf8(" Ränder (Zoll) "));
  EXPECT_EQ(Title("GroupBox2"), " Position ");
  EXPECT_EQ(Title("GroupBox3"), QString::fromUtf8(" Größe "));
  EXPECT_EQ(Title("GroupBox4"), " Gammakorrektur ");
  EXPECT_EQ(Title("GroupBox5"), " Vorschau ");
  EXPECT_EQ(Title("GroupBox6"), QString::fromUtf8("Maßeinheiten"));
  for (int i = 0; i < 10; ++i) {
    // The German label texts must equal the word table's entries. Label7 and Label8 both use entry
    // 93, the unit word.
    const int ids[] = {30, 29, 94, 95, 31, 32, 93, 93, 103, 122};
    EXPECT_EQ(Text(labels[i]).toStdString(), GetWord(ids[i], msGerman)) << labels[i];
  }
  EXPECT_EQ(size->itemText(1), "Druckbereich auf Seite anpassen");
  EXPECT_EQ(size->currentIndex(), 1);
  EXPECT_EQ(Find<QComboBox>("ComboBox2")->itemText(0), "Zoll");
  EXPECT_EQ(Find<QPushButton>("Button2")->text(), "Abbrechen");
  EXPECT_EQ(Find<QPushButton>("Button4")->text(), "Druckeinrichtung...");
  EXPECT_EQ(form.PreviewsDrawn(), previews);  // renaming the list items is no size change
}

// Each step must redraw exactly once and match DrawPrintPreview for the settings built up so far.
// An unreadable bottom margin counts as 0, an unreadable height as 1, and "1,5" reads as 1.5 even
// in the C locale.
TEST_F(CompactForm, EveryControlRedrawsThePreview) {
  Show();
  TPrintLayoutSettings s = Defaults();
  struct Step {
    const char* what;
    std::function<void()> act;
    std::function<void(TPrintLayoutSettings&)> expect;
  } steps[] = {
      {"top margin", [&] { SetEditText(form, "Edit1", "2"); }, [](auto& e) { e.MarginTop = 2; }},
      {"left margin", [&] { SetEditText(form, "Edit2", "0.5"); }, [](auto& e) { e.MarginLeft = 0.5; }},
      {"right margin", [&] { SetEditText(form, "Edit3", "1,5"); }, [](auto& e) { e.MarginRight = 1.5; }},
      {"bottom margin", [&] { SetEditText(form, "Edit4", "letters"); }, [](auto& e) { e.MarginBottom = 0; }},
      {"top-right button", [&] { Find<QToolButton>("SpeedButton3")->click(); },
       [](auto& e) { e.VerticalPos = pvTop, e.HorizontalPos = phRight; }},
      {"normal size", [&] { Find<QComboBox>("ComboBox1")->setCurrentIndex(0); }, [](auto& e) { e.Size = psmNormal; }},
      {"bottom-left button", [&] { Find<QToolButton>("SpeedButton7")->click(); },
       [](auto& e) { e.VerticalPos = pvBottom, e.HorizontalPos = phLeft; }},
      {"gamma", [&] { SetEditText(form, "Edit7", "2"); }, [](auto& e) { e.GammaCorrection = 2; }},
      {"specified size", [&] { Find<QComboBox>("ComboBox1")->setCurrentIndex(3); },
       [](auto& e) { e.Size = psmSpecifiedSize; }},
      {"width", [&] { SetEditText(form, "Edit5", "2.5"); }, [](auto& e) { e.SpecWidth = 2.5; }},
      {"height", [&] { SetEditText(form, "Edit6", "x"); }, [](auto& e) { e.SpecHeight = 1; }},
      {"stretch", [&] { Find<QComboBox>("ComboBox1")->setCurrentIndex(2); }, [](auto& e) { e.Size = psmStretchToPage; }},
      {"centre button", [&] { Find<QToolButton>("SpeedButton5")->click(); },
       [](auto& e) { e.VerticalPos = pvCenter, e.HorizontalPos = phCenter; }},
  };
  // The expected settings accumulate, so reordering the steps changes what each comparison
  // expects.
  for (Step& step : steps) {
    SCOPED_TRACE(step.what);
    const int before = form.PreviewsDrawn();
    step.act();
    step.expect(s);
    EXPECT_EQ(form.PreviewsDrawn(), before + 1);
    ExpectPreview(form, s);
  }
  // The width and height controls follow the size mode.
  EXPECT_FALSE(form.findChild<QWidget*>("Edit5")->isEnabled());
  Find<QComboBox>("ComboBox1")->setCurrentIndex(3);
  for (const char* w : {"Edit5", "Edit6", "Label5", "Label6", "Label7", "Label8", "UpDown5", "UpDown6"})
    EXPECT_TRUE(form.findChild<QWidget*>(w)->isEnabled()) << w;
}

// Margins and sizes step by 0.01 and gamma by 0.1, never going below 0. For example 0.005 minus
// 0.01 gives 0, 0.05 minus 0.1 gives 0, and unreadable "abc" counts as 0, so one step up gives
// 0.01.
TEST_F(CompactForm, UpDownsStepTheirEdits) {
  Show();
  struct Case {
    const char* updown;
    const char* edit;
    const char* start;
    TUDBtnType button;
    const char* want;
  } cases[] = {
      {"UpDown1", "Edit1", "1", btNext, "1.01"},     {"UpDown2", "Edit2", "0.005", btPrev, "0"},
      {"UpDown3", "Edit3", "2", btPrev, "1.99"},     {"UpDown4", "Edit4", "abc", btNext, "0.01"},
      {"UpDown5", "Edit5", "6", btNext, "6.01"},     {"UpDown6", "Edit6", "4", btPrev, "3.99"},
      {"UpDown7", "Edit7", "1", btNext, "1.1"},      {"UpDown7", "Edit7", "0.05", btPrev, "0"},
  };
  for (const Case& c : cases) {
    SetEditText(form, c.edit, c.start);
    Find<TIEUpDown>(c.updown)->Click(c.button);
    EXPECT_EQ(EditText(form, c.edit), c.want) << c.updown;
  }
  // The arrow buttons themselves.
  SetEditText(form, "Edit1", "1");
  Find<TIEUpDown>("UpDown1")->findChild<QToolButton*>("Up")->click();
  EXPECT_EQ(EditText(form, "Edit1"), "1.01");
  Find<TIEUpDown>("UpDown1")->findChild<QToolButton*>("Down")->click();
  EXPECT_EQ(EditText(form, "Edit1"), "1");
  // The expected state left by the cases above: left margin 0, right 1.99, bottom 0.01, gamma 0.
  // The top margin is back at 1 after the up and down buttons.
  TPrintLayoutSettings s = Defaults();
  s.MarginLeft = 0, s.MarginRight = 1.99, s.MarginBottom = 0.01, s.GammaCorrection = 0;
  ExpectPreview(form, s);
}

// Switching selectable inches to cm multiplies the lengths by 2.54 (1 to 2.54, 6 to 15.24, 4 to
// 10.16) but leaves gamma alone. The preview stays that of the inch defaults.
TEST_F(CompactForm, SelectableUnitsConvertTheLengths) {
  Show(ieduSelectableDefInches);
  auto* units = Find<QComboBox>("ComboBox2");
  EXPECT_TRUE(Find<QGroupBox>("GroupBox6")->isVisible());
  EXPECT_EQ(units->currentIndex(), 0);
  SetEditText(form, "Edit7", "1.8");
  units->setCurrentIndex(1);
  EXPECT_EQ(form.MeasureUnit(), ieduSelectableDefCm);
  for (const char* e : {"Edit1", "Edit2", "Edit3", "Edit4"}) EXPECT_EQ(EditText(form, e), "2.54") << e;
  EXPECT_EQ(EditText(form, "Edit5"), "15.24");
  EXPECT_EQ(EditText(form, "Edit6"), "10.16");
  EXPECT_EQ(EditText(form, "Edit7"), "1.8");
  EXPECT_EQ(Title("GroupBox1"), " Margins (Cm) ");
  EXPECT_EQ(Text("Label7"), "Cm");
  EXPECT_EQ(Text("Label8"), "Cm");
  TPrintLayoutSettings s = Defaults();
  s.GammaCorrection = 1.8;
  ExpectPreview(form, s);  // the same page in the other unit

  // Switching back divides by 2.54, returning exactly 1, 6 and 4.
  units->setCurrentIndex(0);
  EXPECT_EQ(form.MeasureUnit(), ieduSelectableDefInches);
  for (const char* e : {"Edit1", "Edit2", "Edit3", "Edit4"}) EXPECT_EQ(EditText(form, e), "1") << e;
  EXPECT_EQ(EditText(form, "Edit5"), "6");
  EXPECT_EQ(EditText(form, "Edit6"), "4");
  EXPECT_EQ(Title("GroupBox1"), " Margins (inches) ");
  EXPECT_EQ(Text("Label7"), "inches");
}

TEST_F(CompactForm, FixedCentimetresDivideBy254) {
  Show(ieduCm);
  EXPECT_FALSE(Find<QGroupBox>("GroupBox6")->isVisible());
  EXPECT_EQ(Title("GroupBox1"), " Margins (Cm) ");
  // The defaults are numbers in the dialog's unit: 1 cm margins at first.
  TPrintLayoutSettings s = Defaults();
  s.MarginLeft = s.MarginTop = s.MarginRight = s.MarginBottom = 1 / 2.54;
  s.SpecWidth = 6 / 2.54, s.SpecHeight = 4 / 2.54;
  ExpectPreview(form, s);
  for (const char* e : {"Edit1", "Edit2", "Edit3", "Edit4"}) SetEditText(form, e, "2.54");
  s.MarginLeft = s.MarginTop = s.MarginRight = s.MarginBottom = 1;
  ExpectPreview(form, s);
}

// Starting on cm converts nothing: the edits keep their default numbers, now read as centimetres.
TEST_F(CompactForm, SelectableCentimetresStartOnCm) {
  Show(ieduSelectableDefCm);
  EXPECT_TRUE(Find<QGroupBox>("GroupBox6")->isVisible());
  EXPECT_EQ(Find<QComboBox>("ComboBox2")->currentIndex(), 1);
  EXPECT_EQ(EditText(form, "Edit1"), "1");  // nothing converted at the start
  EXPECT_EQ(Text("Label7"), "Cm");
}

// In a German locale the edits write a comma, so 1,25 plus 0.01 shows as 1,26. A dot is still
// read: "0.5" becomes 0.5. SetUp sets the C locale again for the next test in any case.
TEST_F(CompactForm, CommaLocaleReadsAndWritesCommas) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Show();
  SetEditText(form, "Edit1", "1,25");
  Find<TIEUpDown>("UpDown1")->Click(btNext);
  EXPECT_EQ(EditText(form, "Edit1"), "1,26");
  SetEditText(form, "Edit2", "0.5");
  TPrintLayoutSettings s = Defaults();
  s.MarginTop = 1.26, s.MarginLeft = 0.5;
  ExpectPreview(form, s);
  QLocale::setDefault(QLocale::c());
}

// A 10 x 8 page is landscape. The preview must not change until the setup dialog closes, then
// redraw once, wider than tall. While the dialog is open the setup object holds its handle, and it
// holds none afterwards.
TEST_F(CompactForm, PrinterSetupShowsThePlatformDialogThenRedraws) {
  Show();
  printer.SetPageSizeInches(10, 8);  // a changed paper shows only after the setup
  const int before = form.PreviewsDrawn();
  bool shown = false;
  WhileModal([&](QWidget& w) {
    shown = w.objectName() == "PrinterSetupDialog1";
    EXPECT_EQ(w.windowTitle(), "Print Setup");
    EXPECT_EQ(form.PrinterSetupDialog1().Handle(), &w);
  });
  Find<QPushButton>("Button4")->click();
  EXPECT_TRUE(shown);
  EXPECT_EQ(form.PrinterSetupDialog1().Handle(), nullptr);
  EXPECT_EQ(form.PreviewsDrawn(), before + 1);
  EXPECT_GT(form.DovavOdView1().GetBitmap()->Width(), form.DovavOdView1().GetBitmap()->Height());
  ExpectPreview(form, Defaults());
}
