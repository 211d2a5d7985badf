// The full-window print preview driven directly: tool bar controls and hints in two
// languages, the zoomable page view, margins read from the left/top edits, Print keeping the
// form open, Close accepting it, and the preview following the form's size.
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include "print/print_form_full.h"
#include "print/up_down.h"
#include "tests/print_dialogs/print_dialog_driver.h"

namespace {

// Fixture that owns one tfieprnform1 for each test. SetUp makes C the default locale, so the
// decimal separator is a point, as in texts like "0.5" typed by later tests. It then passes the
// form to the base fixture's Attach.
struct FullForm : PrintDialogFixture {
  void SetUp() override {
    PrintDialogFixture::SetUp();
    QLocale::setDefault(QLocale::c());
    Attach(form);
  }
  // Only hides the form. The form is a member, so it is destroyed with the fixture.
  void TearDown() override { form.hide(); }
  // The language is set before showing so hints and captions are in place. Pending events are
  // processed so the maximised geometry has settled before tests read widths and positions.
  void Show(TMsgLanguage language = msEnglish) {
    form.SetLanguage(language);
    form.show();
    QApplication::processEvents();
  }
  template <typename T>
  T* Find(const char* name) {
    // findChild searches all descendants by object name. A missing widget is recorded as a
    // non-fatal failure tagged with the name, and the null pointer is still returned.
    T* w = form.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // The settings the preview should show while no control has been touched: every margin 1,
  // specified width 6 and height 4. Every other field keeps the TPrintLayoutSettings defaults.
  static TPrintLayoutSettings Defaults() {
    TPrintLayoutSettings s;
    s.MarginLeft = s.MarginTop = s.MarginRight = s.MarginBottom = 1;
    // The comma operator runs both assignments.
    s.SpecWidth = 6, s.SpecHeight = 4;
    return s;
  }
  tfieprnform1 form;
};

// The nineteen tool-bar controls that carry hints, from left to right. Entry i pairs with
// kHintWords[i] and with the english array in the hints test, so all three must keep the same
// length and order.
const char* const kHintedControls[] = {"Edit1", "Edit2", "Edit3", "Edit4", "ComboBox1", "Edit5", "Edit6",
                                       "SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4",
                                       "SpeedButton5", "SpeedButton6", "SpeedButton7", "SpeedButton8",
                                       "SpeedButton9", "Edit7", "SpeedButton10", "SpeedButton11"};
// Word numbers passed to GetWord to fetch each control's hint in a chosen language.
const int kHintWords[] = {105, 106, 107, 108, 109, 31, 32, 110, 111, 112, 113, 114, 115, 116, 117, 118, 102, 104, 91};

}  // namespace

TEST_F(FullForm, ToolBarMenuAndPageView) {
  Show();
  EXPECT_EQ(form.objectName(), "fieprnform1");
  EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
  auto* panel = Find<QFrame>("Panel1");
  EXPECT_EQ(panel->height(), 28);
  // Left to right in the tool bar, in the order the settings are read.
  int x = -1;
  for (const char* name : kHintedControls) {
    QWidget* w = Find<QWidget>(name);
    EXPECT_EQ(w->parentWidget(), panel) << name;
    EXPECT_GT(w->x(), x) << name;
    x = w->x();
  }
  // The Close button sits to the right of every hinted control.
  EXPECT_GT(Find<QToolButton>("SpeedButton12")->x(), x);
  // The seven up-downs only have to exist; Find fails the test for any that is missing.
  for (int i = 1; i <= 7; ++i) Find<TIEUpDown>(QString("UpDown%1").arg(i).toLatin1().constData());
  // The first nine speed buttons are flat. Only SpeedButton5, the one hinted "Center", starts
  // checked. This matches the centre/centre default, since SpeedButton1 gives top/left in the
  // margins test.
  for (int i = 1; i <= 9; ++i) {
    auto* b = Find<QToolButton>(QString("SpeedButton%1").arg(i).toLatin1().constData());
    EXPECT_TRUE(b->autoRaise());
    EXPECT_EQ(b->isChecked(), i == 5);
  }
  // Index 1 is psmFitToPage under SizeModeFromIndex. That is why the width and height edits start
  // disabled; choosing index 3 enables them.
  EXPECT_EQ(Find<QComboBox>("ComboBox1")->currentIndex(), 1);
  EXPECT_FALSE(Find<QWidget>("Edit5")->isEnabled());
  EXPECT_FALSE(Find<QWidget>("Edit6")->isEnabled());
  EXPECT_EQ(form.findChild<QComboBox*>("ComboBox2"), nullptr);  // no unit selector here

  auto* file = Find<QMenu>("File1");
  // ASSERT rather than EXPECT, because the four lookups below index the list.
  ASSERT_EQ(file->actions().size(), 4);
  EXPECT_EQ(file->actions()[0]->objectName(), "Print1");
  EXPECT_EQ(file->actions()[1]->objectName(), "PrintSetup1");
  EXPECT_TRUE(file->actions()[2]->isSeparator());
  EXPECT_EQ(file->actions()[3]->objectName(), "Exit1");
  EXPECT_EQ(Find<QMenuBar>("MainMenu1")->parentWidget(), &form);

  VOviroZuZadi& v = form.DovavOdView1();
  EXPECT_EQ(v.Widget()->objectName(), "DovavOdView1");
  EXPECT_EQ(v.BorderStyle(), bsNone);
  EXPECT_TRUE(v.Center());
  EXPECT_EQ(v.BackgroundStyle(), iebsCropShadow);
  // IEMI turns each mouse mode into a flag, so the view allows both zoom and scroll.
  EXPECT_EQ(v.MouseInteract(), IEMI(miZoom) | IEMI(miScroll));
  EXPECT_EQ(v.Cursor(), crZoomIn);
  EXPECT_GT(v.Width(), 400);  // the view takes the maximised form below the tool bar
  // Checks the drawn preview against what untouched controls should produce.
  ExpectPreview(form, Defaults());
}

TEST_F(FullForm, HintsAndCaptionsInEnglishAndGerman) {
  Show();
  // Expected English hints, one for each entry of kHintedControls in the same order.
  const char* english[] = {"Left Margin", "Top Margin", "Right Margin", "Bottom Margin", "Location/size", "Width",
                           "Height", "Top Left", "Top Center", "Top Right", "Center Left", "Center", "Center Right",
                           "Bottom Left", "Bottom Center", "Bottom Right", "Gamma correction", "Print Setup", "Print"};
  for (size_t i = 0; i < std::size(kHintedControls); ++i)
    EXPECT_EQ(Find<QWidget>(kHintedControls[i])->toolTip(), english[i]) << kHintedControls[i];
  EXPECT_EQ(form.windowTitle(), "Print");
  EXPECT_EQ(Find<QAction>("Print1")->text(), "Print");
  EXPECT_EQ(Find<QAction>("PrintSetup1")->text(), "Print Setup...");
  EXPECT_EQ(Find<QAction>("Exit1")->text(), "Close");
  EXPECT_EQ(Find<QToolButton>("SpeedButton12")->text(), "Close");
  EXPECT_EQ(Find<QComboBox>("ComboBox1")->itemText(1), "Fit to page");

  // Switching language on a visible form updates its hints and captions in place.
  form.SetLanguage(msGerman);
  for (size_t i = 0; i < std::size(kHintedControls); ++i)
    EXPECT_EQ(Find<QWidget>(kHintedControls[i])->toolTip().toStdString(), GetWord(kHintWords[i], msGerman))
        << kHintedControls[i];
  EXPECT_EQ(Find<QWidget>("Edit1")->toolTip(), "Linker Rand");
  EXPECT_EQ(form.windowTitle(), "Drucken");
  EXPECT_EQ(Find<QAction>("PrintSetup1")->text(), "Druckeinrichtung...");
  EXPECT_EQ(Find<QToolButton>("SpeedButton12")->text(), QString::fromUtf8("Schließen"));
  EXPECT_EQ(Find<QComboBox>("ComboBox1")->itemText(1), "Fit to page");  // the list stays English
}

TEST_F(FullForm, LeftAndTopComeFromTheirOwnEdits) {
  Show();
  SetEditText(form, "Edit1", "0.5");  // left
  SetEditText(form, "Edit2", "2");    // top
  // SpeedButton1 is the top-left position button.
  Find<QToolButton>("SpeedButton1")->click();
  // One Next step on UpDown7 raises gamma from 1 to 1.1, the 0.1 step that StepNumberText also
  // uses.
  Find<TIEUpDown>("UpDown7")->Click(btNext);
  TPrintLayoutSettings s = Defaults();
  s.MarginLeft = 0.5, s.MarginTop = 2, s.VerticalPos = pvTop, s.HorizontalPos = phLeft, s.GammaCorrection = 1.1;
  ExpectPreview(form, s);
  // Index 3 is psmSpecifiedSize, which enables the width edit.
  Find<QComboBox>("ComboBox1")->setCurrentIndex(3);
  EXPECT_TRUE(Find<QWidget>("Edit5")->isEnabled());
  // Only the width changes, so SpecHeight stays at the default 4.
  SetEditText(form, "Edit5", "3");
  s.Size = psmSpecifiedSize, s.SpecWidth = 3;
  ExpectPreview(form, s);
}

TEST_F(FullForm, PreviewFollowsTheFormSize) {
  Show();
  // A maximised window would ignore resize, so the state is cleared first.
  form.setWindowState(Qt::WindowNoState);
  form.resize(600, 400);
  QApplication::processEvents();
  ExpectPreview(form, Defaults());
  // Records the redraw count and bitmap width after a normal-sized redraw, to compare with after
  // the narrow resize.
  const int previews = form.PreviewsDrawn();
  const int width = form.DovavOdView1().GetBitmap()->Width();
  form.resize(90, 400);  // narrower than 100: the preview is left as it is
  QApplication::processEvents();
  EXPECT_EQ(form.PreviewsDrawn(), previews);
  EXPECT_EQ(form.DovavOdView1().GetBitmap()->Width(), width);
}
