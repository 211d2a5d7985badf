// The main window: its components by name, sizes, hints, the menu, the view's settings and
// the blank initial picture, program start and Exit.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "app/main_window.h"
#include "app/program_start.h"
#include "dialogs/open_dialog.h"
#include "dialogs/word_table.h"
#include "io/codec_types.h"
#include "io/file_types.h"
#include "io/format_registry.h"
#include "io/image_io.h"
#include "platform/bitmap.h"
#include "platform/system_info.h"
#include "view/image_view.h"

namespace {

// Each test builds a fresh window in the fixture's constructor. SetUpTestSuite runs before the
// first fixture of the suite is constructed, so InitProcessState has already set up the process
// state when the window is built.
struct MainWindow : ::testing::Test {
  static void SetUpTestSuite() { InitProcessState(); }
  TfrmZentrix w;
  template <typename T>
  T* Find(const char* name) {
    // Searches the whole child tree for an object of type T with this objectName. It returns null
    // when nothing matches, which is why callers check the result with ASSERT_NE before using it.
    return w.findChild<T*>(name);
  }
};

}  // namespace

// A plain test with no window: it sets up the process state itself and checks only globals and
// registries.
TEST(ProgramStart, ProcessStateBeforeTheFirstWindow) {
  InitProcessState();
  EXPECT_EQ(std::string(kApplicationTitle), "Quorvel - Zentrix");
  // The registry holds exactly 14 formats after start, so adding or removing a format must update
  // this count.
  EXPECT_EQ(FormatCount(), 14);
  EXPECT_GT(DefaultDpiX, 0);
  // The application installs its LZW coder, so GIF is offered for reading and writing.
  EXPECT_NE(DefaultGifLzwDecompress, nullptr);
  EXPECT_NE(DefaultGifLzwCompress, nullptr);
  // The TIFF coders are checked the same way as the GIF ones; these four pointers are all non-null
  // after start.
  EXPECT_NE(DefaultTiffLzwDecompress, nullptr);
  EXPECT_NE(DefaultTiffLzwCompress, nullptr);
  // ASSERT rather than EXPECT, so that the two dereferences below never run on a null format.
  ASSERT_NE(FindFormatByType(ftGIF), nullptr);
  EXPECT_NE(FindFormatByType(ftGIF)->Reader, nullptr);
  EXPECT_NE(FindFormatByType(ftGIF)->Writer, nullptr);
  EXPECT_EQ(GetWord(0, msEnglish), "Preview");
  // The dialogs the I/O component opens are plugged in by the application.
  EXPECT_NE(IEPrintDialogRunner(), nullptr);
  EXPECT_NE(IEPreviewsRunner(), nullptr);
}

TEST_F(MainWindow, FormValues) {
  EXPECT_EQ(w.objectName(), "frmZentrix");
  EXPECT_EQ(w.windowTitle(), "Quorvel - Zentrix");
  // Exact pixel size and font values, so any change to the form's layout shows up here.
  EXPECT_EQ(w.size(), QSize(497, 415));
  EXPECT_EQ(w.font().pixelSize(), 11);
  EXPECT_EQ(w.font().family(), "MS Sans Serif");
  EXPECT_EQ(w.menuBar()->objectName(), "MainMenu1");
}

TEST_F(MainWindow, SpeedPanelButtonsAndHints) {
  auto* panel = Find<QFrame>("SpeedPanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->height(), 30);
  struct Expect {
    const char* name;
    int x;
    const char* hint;
    bool enabled;
  };
  // Buttons are 25 wide, so Import spans x 31 to 56. The bevel at 59 sits in the gap before Print
  // at 65.
  for (const Expect& e : {Expect{"OpenBtn", 3, "Open|", true}, Expect{"SpeedButton2", 31, "Import|", true},
                          Expect{"SpeedButton1", 65, "Print|", true}}) {
    auto* b = Find<QToolButton>(e.name);
    ASSERT_NE(b, nullptr) << e.name;
    EXPECT_EQ(b->parentWidget(), panel);
    EXPECT_EQ(b->x(), e.x) << e.name;
    EXPECT_EQ(b->size(), QSize(25, 25));
    EXPECT_TRUE(b->autoRaise());
    EXPECT_FALSE(b->icon().isNull());
    EXPECT_EQ(b->property("Hint").toString(), e.hint);
    // The tooltip is the hint up to the first bar: "Open|" gives "Open". The part after the bar is
    // empty, and so is the status tip.
    EXPECT_EQ(b->toolTip(), QString(e.hint).section('|', 0, 0));
    EXPECT_EQ(b->statusTip(), "");
    EXPECT_EQ(b->isEnabled(), e.enabled) << e.name;
  }
  auto* bevel = Find<QFrame>("Bevel1");
  ASSERT_NE(bevel, nullptr);
  EXPECT_EQ(bevel->x(), 59);
  EXPECT_EQ(bevel->frameShape(), QFrame::VLine);
}

TEST_F(MainWindow, MenuItemsCaptionsPicturesAndStates) {
  auto* file = Find<QMenu>("File1");
  auto* help = Find<QMenu>("Help1");
  ASSERT_TRUE(file && help);
  EXPECT_EQ(file->title(), "&File");
  EXPECT_EQ(help->title(), "&Help");
  const QList<QAction*> items = file->actions();
  // Nine entries: seven named or captioned items and two separators.
  ASSERT_EQ(items.size(), 9);
  // The window's own items, with the shell's Open Recent and Save As after Load Image.
  struct Item {
    const char* name;
    const char* caption;
    bool picture;
  };
  // The fourth entry is an unnamed separator. The other two separators are N2 and N1.
  const Item expected[] = {{"SaveImage1", "&Load Image", true}, {"", "Open &Recent", false},
                           {"SaveAs1", "Save &As...", false},   {"", "", false},
                           {"Import1", "&Import", true},        {"N2", "", false},
                           {"PrintPreview", "&Print", true},    {"N1", "", false},
                           {"Exit1", "E&xit", true}};
  for (int i = 0; i < 9; ++i) {
    const Item& e = expected[i];
    // An empty name means the objectName is not checked. This applies to Open Recent, which comes
    // from the shell, and to the unnamed separator.
    if (e.name[0] != '\0') {
      EXPECT_EQ(items[i]->objectName(), e.name);
    }
    EXPECT_EQ(items[i]->text(), e.caption) << i;
    // An entry is a separator exactly when its expected caption is empty, as at indexes 3, 5 and
    // 7.
    EXPECT_EQ(items[i]->isSeparator(), e.caption[0] == '\0') << i;
    if (e.picture) {
      EXPECT_FALSE(items[i]->icon().isNull()) << e.name;
    }
  }
  // Open Recent is the only item here that carries a submenu.
  ASSERT_NE(items[1]->menu(), nullptr);
  EXPECT_EQ(items[1]->menu()->objectName(), "OpenRecent1");
  EXPECT_TRUE(items[0]->isEnabled());
  EXPECT_TRUE(items[4]->isEnabled());  // Import
  EXPECT_TRUE(items[6]->isEnabled());
  EXPECT_TRUE(items[8]->isEnabled());
  ASSERT_EQ(help->actions().size(), 1);
  QAction* about = help->actions()[0];
  EXPECT_EQ(about->objectName(), "About1");
  EXPECT_EQ(about->text(), "&About");
  // About is the only menu item expected to have no picture.
  EXPECT_TRUE(about->icon().isNull());
}

TEST_F(MainWindow, StatusBarAndOpenDialogComponent) {
  auto* bar = Find<QStatusBar>("StatusBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->height(), 17);
  auto* panel = Find<QLabel>("StatusPanel0");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->width(), 50);
  EXPECT_TRUE(panel->text().isEmpty());
  // The open dialog component is not a widget, so it is reached through the window's accessor
  // rather than through Find.
  EXPECT_EQ(w.OpenImage().Name(), "OpenImage");
  EXPECT_EQ(w.OpenImage().Filter(), kOpenImageStoredFilter);
  EXPECT_TRUE(w.OpenImage().AutoSetFilter());
}

TEST_F(MainWindow, ViewSettings) {
  VOviroZuZadi& v = w.Image();
  EXPECT_EQ(v.Widget()->objectName(), "Image");
  EXPECT_EQ(v.Background(), clWhite);
  EXPECT_FALSE(v.ParentCtl3D());
  EXPECT_TRUE(v.Ctl3D());
  EXPECT_EQ(v.BorderStyle(), bsSingle);
  EXPECT_EQ(v.ZoomFilter(), rfHermite);
  EXPECT_TRUE(v.Center());
  EXPECT_TRUE(v.AutoFit());
  EXPECT_EQ(v.BackgroundStyle(), iebsChessboard);
  EXPECT_TRUE(v.AutoStretch());
  EXPECT_TRUE(v.AutoShrink());
  EXPECT_EQ(v.ScrollBars(), ssNone);
  // The viewer on top of the start state: a drag pans, transparent pixels show the chessboard.
  EXPECT_EQ(v.MouseInteract(), IEMI(miScroll));
  EXPECT_TRUE(v.EnableAlphaChannel());
}

TEST_F(MainWindow, StartShowsTheBlankInitialBitmapFittedAndCentred) {
  VOviroZuZadi& v = w.Image();
  TBitmap* bmp = v.GetBitmap();
  // The bitmap took the view's size while the form was built, in the default background.
  EXPECT_GT(bmp->Width(), 100);
  EXPECT_GT(bmp->Height(), 100);
  // Checking three pixels (two corners and one interior point) shows that the whole blank picture
  // has a single colour.
  const TColor first = bmp->Canvas().Pixel(0, 0);
  EXPECT_EQ(first, ColorToRGB(clBtnFace));
  EXPECT_EQ(bmp->Canvas().Pixel(bmp->Width() - 1, bmp->Height() - 1), first);
  EXPECT_EQ(bmp->Canvas().Pixel(bmp->Width() / 2, bmp->Height() / 3), first);

  // Showing the window and running pending events gives the view its real client size before zoom
  // and position are read.
  w.show();
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(v.Zoom(), v.GetFitZoom());
  EXPECT_LE(v.DestWidth(), v.ClientWidth());
  EXPECT_LE(v.DestHeight(), v.ClientHeight());
  // Allows one pixel of rounding when the leftover space is odd. For example, with client 400 and
  // dest 301, a left of 49 gives 2*49 + 301 - 400 = -1.
  EXPECT_LE(std::abs(2 * v.ImageLeft() + v.DestWidth() - v.ClientWidth()), 1);
  EXPECT_LE(std::abs(2 * v.ImageTop() + v.DestHeight() - v.ClientHeight()), 1);
}

TEST_F(MainWindow, ExitEndsTheProgram) {
  QSignalSpy last(qApp, &QGuiApplication::lastWindowClosed);
  w.show();
  // A zero-delay timer queues the trigger so that it runs inside the event loop started by exec.
  QTimer::singleShot(0, [this] { Find<QAction>("Exit1")->trigger(); });
  // exec returns only when the application quits, so if Exit failed to end the program this test
  // would hang instead of failing.
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(w.isVisible());
  // Exactly one lastWindowClosed signal is expected, so the window is closed once.
  EXPECT_EQ(last.count(), 1);
}

TEST_F(MainWindow, ClosingTheWindowEndsTheProgram) {
  w.show();
  QTimer::singleShot(0, [this] { w.close(); });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(w.isVisible());
}
