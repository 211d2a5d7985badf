// The form's controls by name, position and size; their captions in two languages; the
// sheets offered for each format set.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <string>
#include <vector>

#include "dialogs/word_table.h"
#include "tests/dialogs_save/save_fixture.h"

namespace {

// One expected control: its object name and the rectangle that QWidget::geometry must report for
// it, relative to its parent.
struct Placed {
  const char* name;
  int x, y, w, h;
};

// ASSERT_NE ends the whole test at the first name the form lacks, so no later line works on a null
// pointer. Streaming p.name makes a geometry mismatch name its control.
TEST_F(SaveForm, ControlsAtTheirPlaces) {
  Show(1, false);
  const Placed table[] = {
      {"Panel2", 4, 0, 425, 168},   {"DovavOd1", 6, 17, 191, 135}, {"DovavOd2", 227, 17, 191, 135},
      {"ProgressBar1", 6, 157, 412, 10}, {"Button1", 432, 15, 87, 23}, {"Button2", 432, 43, 87, 23},
      {"Button3", 432, 76, 87, 23}, {"Button4", 432, 106, 87, 23}, {"SpeedButton1", 480, 181, 25, 25},
      {"PageControl1", 8, 172, 417, 217}};
  for (const Placed& p : table) {
    auto* w = Child<QWidget>(*form, p.name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->geometry(), QRect(p.x, p.y, p.w, p.h)) << p.name;
  }
  // The full form is 522 by 392; the simplified test below checks the height it shrinks to.
  EXPECT_EQ(form->size(), QSize(522, 392));
  auto* label2 = Child<QLabel>(*form, "Label2");
  EXPECT_EQ(label2->pos(), QPoint(227, 1));
  EXPECT_TRUE(Child<QPushButton>(*form, "Button1")->isDefault());
  // Show alone leaves Button4 hidden; it becomes visible only after SetApplyButton(true), as
  // ApplyStoresAndDisablesItself in the sheets tests checks.
  EXPECT_FALSE(Child<QPushButton>(*form, "Button4")->isVisible());
  EXPECT_EQ(Child<QTabWidget>(*form, "PageControl1")->tabPosition(), QTabWidget::South);
}

// Against the full form's 392 and the tab widget's 217, the simplified form is 330 high and its
// tab widget 122.
TEST_F(SaveForm, SimplifiedFormIsShorter) {
  Show(1, true);
  EXPECT_EQ(form->height(), 330);
  EXPECT_EQ(Child<QTabWidget>(*form, "PageControl1")->height(), 122);
  // The simplified sheets lose their extras; the size labels move up.
  EXPECT_TRUE(Child<QGroupBox>(*form, "GroupBox4")->isHidden());
  EXPECT_TRUE(Child<QWidget>(*form, "Edit16")->isHidden());
  EXPECT_TRUE(Child<QWidget>(*form, "ComboBox18")->isHidden());
  EXPECT_EQ(Child<QLabel>(*form, "Label56")->y(), 61);
  EXPECT_EQ(Child<QLabel>(*form, "Label58")->y(), 77);
}

// The expected caption is before, then the words with these ids in order, then after. For example,
// GroupBox1 expects " " + word 45 + " ", which in English is " Advanced ".
struct CaptionCase {
  const char* name;
  std::vector<int> words;  // concatenated with the decorations below
  const char* before;
  const char* after;
};

// Reads whichever text property the widget type has: label text, then button text (QAbstractButton
// covers push, tool and check buttons), then group box title. Any other type gives an empty
// string, which fails against every non-empty expectation.
std::string Caption(QWidget& w) {
  if (auto* l = qobject_cast<QLabel*>(&w)) return l->text().toStdString();
  if (auto* b = qobject_cast<QAbstractButton*>(&w)) return b->text().toStdString();
  if (auto* g = qobject_cast<QGroupBox*>(&w)) return g->title().toStdString();
  return {};
}

TEST_F(SaveForm, CaptionsFollowTheLanguage) {
  const CaptionCase cases[] = {
      {"Label1", {1}, "", ":"},     {"Label2", {2}, "", ":"},      {"Button1", {3}, "", ""},
      {"Button2", {4}, "", ""},     {"Button3", {0}, "", ""},      {"Button4", {120}, "", ""},
      {"Label3", {38}, "", ":"},    {"Label4", {39}, "", ":"},     {"Label5", {40}, "", ":"},
      {"Label6", {49}, "", ":"},    {"CheckBox1", {42}, "", ""},   {"CheckBox2", {46}, "", ""},
      {"GroupBox1", {45}, " ", " "}, {"GroupBox2", {50}, " ", " "}, {"Label17", {48}, "", ":"},
      {"Label22", {51}, "", ":"},   {"Label23", {52}, "", ":"},    {"Label24", {53}, "", ":"},
      {"Label25", {54}, "", ":"},   {"Label26", {55}, "", ""},     {"Label20", {56}, "", ":"},
      {"Label21", {57}, "", ":"},   {"Label43", {63}, "", ":"},    {"Label44", {64}, "", ":"},
      {"Label41", {65}, "", ":"},   {"CheckBox3", {59}, "", ":"},  {"Label39", {60}, "", ":"},
      {"CheckBox4", {61}, "", ":"}, {"Label40", {62}, "", ":"},    {"Label82", {123}, "", ":"},
      {"Label7", {43}, "", ":"},    {"Label9", {44}, "", ":"},     {"Label86", {44}, "", ":"},
      {"Label19", {58}, "", ":"},   {"Label74", {58}, "", ":"},    {"Label16", {47}, "", ":"},
      {"Label60", {47}, "", ":"},
  };
  // Show is called once per language, so each pass checks a form that was built with that
  // language.
  for (TMsgLanguage lang : {msEnglish, msGerman}) {
    Show(1, false, lang);
    // The title is word 37 and the lock button's tooltip is word 5, both without decoration. In
    // English, word 37 is "Parameters Preview", as checked further down.
    EXPECT_EQ(form->windowTitle().toStdString(), GetWord(37, lang));
    EXPECT_EQ(Child<QToolButton>(*form, "SpeedButton1")->toolTip().toStdString(), GetWord(5, lang));
    for (const CaptionCase& c : cases) {
      auto* w = Child<QWidget>(*form, c.name);
      ASSERT_NE(w, nullptr);
      std::string want = c.before;
      for (int id : c.words) want += GetWord(id, lang);
      want += c.after;
      EXPECT_EQ(Caption(*w), want) << c.name << " language " << int(lang);
    }
  }
  // The telling words themselves, so an empty table cannot pass.
  EXPECT_EQ(Child<QPushButton>(*form, "Button3")->text(), "Vorschau");
  EXPECT_EQ(Child<QPushButton>(*form, "Button2")->text(), "Abbrechen");
  EXPECT_EQ(Child<QLabel>(*form, "Label19")->text(), "Farben:");
  Show(1, false, msEnglish);
  EXPECT_EQ(form->windowTitle(), "Parameters Preview");
  EXPECT_EQ(Child<QLabel>(*form, "Label9")->text(), "Compressed size:");
  EXPECT_EQ(Child<QToolButton>(*form, "SpeedButton1")->toolTip(), "Lock preview");
}

struct SetCase {
  int formats;
  TIEFileType fileType;
  bool simplified;
  std::vector<std::string> visible;
};

// Collects the object names of the tabs that isTabVisible reports, in tab order, so comparing the
// result with c.visible also checks the order.
std::vector<std::string> VisibleSheets(QTabWidget& pages) {
  std::vector<std::string> names;
  for (int i = 0; i < pages.count(); ++i)
    if (pages.isTabVisible(i)) names.push_back(pages.widget(i)->objectName().toStdString());
  return names;
}

// Format set 2 shows only the sheet for io.Params().FileType, in its simplified variant where one
// exists. BMP, PCX, PNG, TGA and JPEG 2000 use one sheet in both modes. Combined bits show several
// sheets. Set 1 in simplified mode shows one sheet for each format.
TEST_F(SaveForm, SheetsOfferedByTheFormatSet) {
  const SetCase cases[] = {
      {2, ftJPEG, false, {"TabSheetJPEG1"}},
      {2, ftJPEG, true, {"TabSheetJPEG2"}},
      {2, ftTIFF, false, {"TabSheetTIFF1"}},
      {2, ftTIFF, true, {"TabSheetTIFF2"}},
      {2, ftGIF, true, {"TabSheetGIF2"}},
      {2, ftBMP, true, {"TabSheetBMP1"}},
      {2, ftPCX, false, {"TabSheetPCX1"}},
      {2, ftPNG, false, {"TabSheetPNG1"}},
      {2, ftTGA, false, {"TabSheetTGA1"}},
      {2, ftJP2, false, {"TabSheetJ20001"}},
      {2, ftJ2K, true, {"TabSheetJ20001"}},
      {32 | 128, ftUnknown, false, {"TabSheetBMP1", "TabSheetPNG1"}},
      {2 | 64, ftGIF, false, {"TabSheetGIF1", "TabSheetPCX1"}},
      {1, ftUnknown, true,
       {"TabSheetJPEG2", "TabSheetTIFF2", "TabSheetGIF2", "TabSheetBMP1", "TabSheetPCX1", "TabSheetPNG1",
        "TabSheetTGA1", "TabSheetJ20001"}},
  };
  for (const SetCase& c : cases) {
    // FileType is set before Show because, under bit 2, the file type decides which sheet appears.
    io.Params().FileType = c.fileType;
    Show(c.formats, c.simplified);
    auto* pages = Child<QTabWidget>(*form, "PageControl1");
    EXPECT_EQ(VisibleSheets(*pages), c.visible) << c.formats << " type " << int(c.fileType);
    // The first visible sheet is the active one.
    EXPECT_EQ(pages->currentWidget()->objectName().toStdString(), c.visible.front());
  }
}

// PreviewFormatSet keeps the given set and adds the file type's bit only when bit 2 is present:
// TIFF adds 8, J2K adds 512, WMF adds nothing. Bit 2 alone, like 0, selects no sheet, so
// PreviewSetShowsAnything is false for both.
TEST(SaveFormatSet, BitsAndNothingToShow) {
  EXPECT_EQ(PreviewFormatSet(2, ftTIFF), 2 | 8);
  EXPECT_EQ(PreviewFormatSet(2, ftJ2K), 2 | 512);
  EXPECT_EQ(PreviewFormatSet(2, ftWMF), 2);
  EXPECT_EQ(PreviewFormatSet(4, ftTIFF), 4);  // without bit 1 the file type adds nothing
  EXPECT_FALSE(PreviewSetShowsAnything(PreviewFormatSet(2, ftWMF)));
  EXPECT_FALSE(PreviewSetShowsAnything(0));
  EXPECT_TRUE(PreviewSetShowsAnything(256));
}

}  // namespace
