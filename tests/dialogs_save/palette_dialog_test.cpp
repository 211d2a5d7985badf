// The palette grid and the background panels that open it or the colour dialog.
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "dialogs/palette_dialog.h"
#include "tests/dialogs_save/save_fixture.h"
#include "view/image_view.h"

namespace {

// The event carries a local and a global position, and move events carry no pressed button.
// sendEvent delivers it synchronously.
void Send(QWidget& w, QEvent::Type type, QPoint at) {
  QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), Qt::LeftButton,
                type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}

// Entry i has red i, green 255 - i and blue 7, so a chosen colour reveals its index.
std::vector<TIERGB> Ramp(int n) {
  std::vector<TIERGB> p;
  for (int i = 0; i < n; ++i) p.push_back(CreateRGB(static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7));
  return p;
}

TEST(PaletteDialog, CellsAndChoice) {
  DUvezoZuPaletteDialog d;
  const std::vector<TIERGB> pal = Ramp(40);
  d.SetPalette(pal.data(), 40);
  EXPECT_EQ(d.size(), QSize(539, 199));
  EXPECT_EQ(d.findChild<QPushButton*>()->geometry().topLeft(), QPoint(8, 144));
  // Cells are 16 pixels with 32 per row, so a point maps to y/16*32 + x/16. For example, (19, 19)
  // gives 33, (128, 16) gives 40, which is past the 40 entries, and x = 512 gives column 32, which
  // is outside the row.
  EXPECT_EQ(d.CellAt({0, 0}), 0);
  EXPECT_EQ(d.CellAt({31 * 16 + 15, 0}), 31);
  EXPECT_EQ(d.CellAt({16 + 3, 16 + 3}), 33);
  EXPECT_EQ(d.CellAt({8 * 16, 16}), -1);  // entry 40 does not exist
  EXPECT_EQ(d.CellAt({32 * 16, 0}), -1);
  EXPECT_EQ(d.Chosen(), -1);
  d.show();
  // A release at x 600 with nothing chosen leaves the dialog open.
  Send(d, QEvent::MouseButtonRelease, {600, 5});
  EXPECT_TRUE(d.isVisible()) << "a click with nothing chosen takes nothing";
  // Moving to (82, 18) gives 1*32 + 5 = 37 as the hover choice, and the release accepts it.
  Send(d, QEvent::MouseMove, {16 * 5 + 2, 16 + 2});
  EXPECT_EQ(d.Chosen(), 37);
  Send(d, QEvent::MouseButtonRelease, {16 * 5 + 2, 16 + 2});
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.ChosenColor().r, 37);
  EXPECT_EQ(d.ChosenColor().g, 255 - 37);
}

// Clicks a colour panel of the shown form and lets act answer the modal dialog it opens.
void ClickPanel(TfIOPreviews& form, const char* panel, std::function<void(QWidget&)> act) {
  // The timer is queued before the click, so it runs inside the modal dialog the click opens. A
  // failed ASSERT returns only from the lambda.
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    act(*modal);
    if (modal->isVisible()) static_cast<QDialog*>(modal)->reject();
  });
  auto* p = form.findChild<QFrame*>(panel);
  ASSERT_NE(p, nullptr);
  // A release at (3, 3) inside the panel opens the modal dialog.
  Send(*p, QEvent::MouseButtonRelease, {3, 3});
}

TEST_F(SaveForm, BackgroundFromThePreviewPalette) {
  io.Params().FileType = ftPNG;
  // An 8-bit single-sample PNG gives a 256-entry palette preview, so Panel5 opens the palette
  // grid.
  io.Params().BitsPerSample = 8;
  io.Params().SamplesPerPixel = 1;
  Show(2, false);
  const TIOParamsVals& preview = form->Result().ImageIO().Params();
  ASSERT_EQ(preview.ColorMapCount, 256);
  // In the palette grid, (52, 4) is cell 3 of the first row, matching this entry.
  const TIERGB want = preview.ColorMap[3];
  bool wasPalette = false;
  ClickPanel(*form, "Panel5", [&](QWidget& modal) {
    auto* d = dynamic_cast<DUvezoZuPaletteDialog*>(&modal);
    wasPalette = d != nullptr;
    if (d == nullptr) return;
    Send(*d, QEvent::MouseMove, {3 * 16 + 4, 4});
    Send(*d, QEvent::MouseButtonRelease, {3 * 16 + 4, 4});
  });
  EXPECT_TRUE(wasPalette);
  // OK writes the chosen background into io's parameters.
  form->findChild<QPushButton*>("Button1")->click();
  EXPECT_EQ(io.Params().PngBackground.r, want.r);
  EXPECT_EQ(io.Params().PngBackground.g, want.g);
  EXPECT_EQ(io.Params().PngBackground.b, want.b);
}

TEST_F(SaveForm, BackgroundFromTheColourDialogWithoutPalette) {
  io.Params().FileType = ftTGA;
  Show(2, false);  // 16M colours: no palette
  bool wasColorDialog = false;
  // Panel6 opens QColorDialog, and accepting it sets the TGA key colour.
  ClickPanel(*form, "Panel6", [&](QWidget& modal) {
    auto* d = qobject_cast<QColorDialog*>(&modal);
    wasColorDialog = d != nullptr;
    if (d == nullptr) return;
    d->setCurrentColor(QColor(10, 20, 30));
    d->accept();
  });
  EXPECT_TRUE(wasColorDialog);
  form->findChild<QPushButton*>("Button1")->click();
  EXPECT_EQ(io.Params().TgaKeyColor.r, 10);
  EXPECT_EQ(io.Params().TgaKeyColor.g, 20);
  EXPECT_EQ(io.Params().TgaKeyColor.b, 30);
}

}  // namespace
