// The shell around the main window: dropped files, settings kept between runs in the
// freedesktop place, the recent-files list and its menu, menus with access keys and
// shortcuts, and copy and paste through the clipboard.
#include <QAction>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QStatusBar>
#include <QUrl>

#include "app/clipboard_commands.h"
#include "app/drop_open.h"
#include "app/recent_files.h"
#include "app/settings_store.h"
#include "image/ie_mask.h"
#include "io/image_io.h"
#include "tests/app/desktop_fixture.h"

namespace {

// Drags data over the window and drops it there; answers whether the drag was accepted.
bool DragAndDrop(QWidget& target, QMimeData& data) {
  // Drops at the window's centre.
  const QPointF at(target.width() / 2.0, target.height() / 2.0);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &enter);
  // A real drag only delivers a drop once the enter event is accepted, so a refused enter ends it
  // here.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &drop);
  // Lets work queued by the drop run before the caller checks the view.
  QApplication::processEvents();
  return drop.isAccepted();
}

}  // namespace

using Desktop = DesktopFixture;

TEST_F(Desktop, DroppedFileUrlsOpenTheFirstAndBrowseThemAll) {
  const QString a = Bmp("dropped a.bmp", 12, 34);
  const QString b = Bmp("dropped b.bmp", 3, 4);
  QMimeData data;
  // The https URL is skipped. Only the two local files form the browse list, and the first one is
  // opened.
  data.setUrls({QUrl::fromLocalFile(a), QUrl("https://example.org/x.png"), QUrl::fromLocalFile(b)});
  ASSERT_TRUE(DragAndDrop(*w, data));
  EXPECT_EQ(View().GetBitmap()->Width(), 12);
  EXPECT_EQ(View().GetBitmap()->Height(), 34);
  EXPECT_EQ(w->BrowseList(), (QStringList{a, b}));
  EXPECT_EQ(Shell().Recent().Items().value(0), a);
}

TEST_F(Desktop, DragsWithoutLocalFilesAreRefused) {
  QMimeData web;
  web.setUrls({QUrl("https://example.org/x.png")});
  EXPECT_FALSE(DragAndDrop(*w, web));
  QMimeData text;
  text.setText("just words");
  EXPECT_FALSE(DragAndDrop(*w, text));
  QMimeData gone;
  gone.setUrls({QUrl::fromLocalFile(QDir(dir).filePath("missing.bmp"))});
  EXPECT_FALSE(DragAndDrop(*w, gone));
  // Null MIME data gives an empty list, not a crash.
  EXPECT_TRUE(DroppedFiles(nullptr).isEmpty());
}

TEST_F(Desktop, SettingsAreWrittenToTheConfigHomeAndReadBack) {
  const QString a = Bmp("a.bmp", 4, 4);
  // A viewer option stands for any checkable, named action of the window.
  auto* option = new QAction("Option", w.get());
  // The object name becomes the key under Viewer in the settings file.
  option->setObjectName("ViewTestOption");
  option->setCheckable(true);
  w->addAction(option);
  option->setChecked(true);
  w->resize(640, 480);
  ASSERT_TRUE(Shell().Open(a));
  Shell().RememberFolderOf(a);
  // Closing the window is what writes the settings file.
  w->close();  // closing saves the session

  // The fixture pointed XDG_CONFIG_HOME at config, so the file lands in
  // config/zentrix/zentrix.conf.
  const QString file = QDir(config).filePath("zentrix/zentrix.conf");
  ASSERT_TRUE(QFile::exists(file));
  EXPECT_EQ(TSettingsStore().FileName(), file);
  // Reading the file as raw INI checks the stored keys without going through the settings store.
  QSettings raw(file, QSettings::IniFormat);
  EXPECT_EQ(raw.value("RecentFiles/Files").toStringList(), QStringList{a});
  EXPECT_EQ(raw.value("OpenDialog/LastFolder").toString(), QFileInfo(a).absolutePath());
  EXPECT_TRUE(raw.value("Viewer/ViewTestOption").toBool());

  // The next run.
  TfrmZentrix next;
  // A fresh window with an unchecked action of the same name, so any checked state can only come
  // from the file.
  auto* again = new QAction("Option", &next);
  again->setObjectName("ViewTestOption");
  again->setCheckable(true);
  int applied = 0;
  // Counting triggers shows the restore fires the action's handler rather than only setting its
  // check mark.
  QObject::connect(again, &QAction::triggered, [&] { ++applied; });
  next.addAction(again);
  TDesktopShell& shell = TDesktopShell::For(next);
  shell.RestoreSession();
  EXPECT_EQ(next.size(), QSize(640, 480));
  EXPECT_TRUE(again->isChecked());
  EXPECT_EQ(applied, 1);  // through its handler, so the option takes effect
  EXPECT_EQ(shell.Recent().Items(), QStringList{a});
  // The open dialog starts in the folder remembered from the last run.
  shell.PrepareOpenDialog(next.OpenImage());
  EXPECT_EQ(next.OpenImage().InitialDir(), QFileInfo(a).absolutePath().toStdString());
}

// Each test has its own config home, so here it holds no settings.
TEST_F(Desktop, AnEmptyConfigHomeLeavesTheWindowAsBuilt) {
  const QSize size = w->size();
  Shell().RestoreSession();
  EXPECT_EQ(w->size(), size);
  EXPECT_TRUE(Shell().Recent().Items().isEmpty());
  EXPECT_TRUE(Shell().Settings().LastFolder().isEmpty());
}

TEST(RecentFiles, NewestFirstWithoutDuplicatesAtMostTen) {
  TRecentFiles r;
  r.Add("/p/a");
  r.Add("/p/b");
  r.Add("/p/c");
  // Adding a again moves it to the front instead of listing it twice.
  r.Add("/p/a");
  EXPECT_EQ(r.Items(), (QStringList{"/p/a", "/p/c", "/p/b"}));
  // Twelve more names make 15 in all, capped at kMaxEntries. The newest is n11, and n2 is the
  // oldest kept, which pushes out a, c, b, n0 and n1.
  for (int i = 0; i < 12; ++i) r.Add(QString("/p/n%1").arg(i));
  ASSERT_EQ(r.Items().size(), TRecentFiles::kMaxEntries);
  EXPECT_EQ(r.Items().front(), "/p/n11");
  EXPECT_EQ(r.Items().back(), "/p/n2");
  // Empty entries and repeats are dropped, and the first occurrence keeps its place.
  r.SetItems({"/q/x", "", "/q/x", "/q/y"});
  EXPECT_EQ(r.Items(), (QStringList{"/q/x", "/q/y"}));
  r.Remove("/q/x");
  EXPECT_EQ(r.Items(), QStringList{"/q/y"});
}

TEST_F(Desktop, RecentMenuListsExistingFilesAndOpensThem) {
  // The & in "b&c.bmp" must appear doubled in the menu, or it would become an access key.
  const QString a = Bmp("a.bmp", 7, 3), b = Bmp("b&c.bmp", 9, 5), c = Bmp("c.bmp", 2, 2);
  for (const QString& p : {a, b, c}) ASSERT_TRUE(Shell().Open(p));
  // Deleting c on disk makes the rebuild prune it from both the menu and the list.
  QFile::remove(c);
  auto* menu = w->findChild<QMenu*>("OpenRecent1");
  ASSERT_NE(menu, nullptr);
  Shell().RebuildRecentMenu();
  const QList<QAction*> items = menu->actions();
  ASSERT_EQ(items.size(), 2);  // c is gone
  // Entries are numbered from 1, with the number as the access key, newest first.
  EXPECT_EQ(items[0]->text(), "&1 b&&c.bmp");
  EXPECT_EQ(items[1]->text(), "&2 a.bmp");
  EXPECT_EQ(Shell().Recent().Items(), (QStringList{b, a}));
  // Opening a from the menu moves it to the front of the list.
  items[1]->trigger();
  EXPECT_EQ(View().GetBitmap()->Width(), 7);
  EXPECT_EQ(Shell().Recent().Items(), (QStringList{a, b}));
  // The pruned list is what the settings hold.
  EXPECT_EQ(Shell().Settings().RecentFiles(), (QStringList{a, b}));

  // Once every listed file is gone, the menu is left empty and disabled.
  QFile::remove(a);
  QFile::remove(b);
  Shell().RebuildRecentMenu();
  EXPECT_TRUE(menu->actions().isEmpty());
  EXPECT_FALSE(menu->isEnabled());
}

TEST_F(Desktop, MenusHaveAccessKeysAndShortcuts) {
  struct Item {
    const char* name;
    QKeySequence keys;
  };
  const Item items[] = {{"SaveImage1", QKeySequence::Open},
                        {"SaveAs1", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
                        {"PrintPreview", QKeySequence::Print},
                        {"Exit1", QKeySequence(Qt::CTRL | Qt::Key_Q)},
                        {"About1", QKeySequence(Qt::Key_F1)},
                        {"Copy1", QKeySequence::Copy},
                        {"Paste1", QKeySequence::Paste}};
  for (const Item& i : items) {
    auto* a = w->findChild<QAction*>(i.name);
    ASSERT_NE(a, nullptr) << i.name;
    EXPECT_EQ(a->shortcut(), i.keys) << i.name;
    // An & in the text marks the action's access key.
    EXPECT_TRUE(a->text().contains('&')) << i.name;
  }
  QStringList titles;
  for (QAction* m : w->menuBar()->actions()) titles << m->text();
  ASSERT_GE(titles.size(), 3);
  // File and Edit come first and Help last, whatever lies between.
  EXPECT_EQ(titles.mid(0, 2), (QStringList{"&File", "&Edit"}));
  EXPECT_EQ(titles.back(), "&Help");
}

TEST_F(Desktop, CopyAndPasteATrueColourPicture) {
  ASSERT_TRUE(Shell().Open(Bmp("ramp.bmp", 40, 30)));
  const QImage original = Shown();
  w->findChild<QAction*>("Copy1")->trigger();
  const QImage onClipboard = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(onClipboard.isNull());
  // A picture with no alpha goes to the clipboard without an alpha channel.
  EXPECT_FALSE(onClipboard.hasAlphaChannel());
  EXPECT_EQ(onClipboard.convertToFormat(QImage::Format_RGB888), original);

  View().Blank();
  // Ensures the view really changed, so a matching picture after pasting proves the paste worked.
  ASSERT_NE(Shown(), original);
  w->findChild<QAction*>("Paste1")->trigger();
  EXPECT_EQ(Shown(), original);
  EXPECT_FALSE(View().HasAlphaChannel());
  // A pasted picture has no file name, unlike one opened from disk.
  EXPECT_TRUE(View().ImageIO().Params().FileName.empty());  // no file behind a pasted picture
}

TEST_F(Desktop, CopyAndPasteKeepTheAlphaChannel) {
  // Alpha is x * 17, so column 0 is 0, column 15 is 255 and column 5 is 85. At (5, 7) the colour
  // is red 16 * 5 = 80, green 30 * 7 = 210 and blue 200.
  QImage argb(16, 8, QImage::Format_ARGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) argb.setPixel(x, y, qRgba(16 * x, 30 * y, 200, x * 17));
  QGuiApplication::clipboard()->setImage(argb);
  ASSERT_TRUE(PastePicture(View()));
  ASSERT_TRUE(View().HasAlphaChannel());
  TIEMask* alpha = View().AlphaChannel();
  EXPECT_EQ(alpha->GetPixel(0, 0), 0);
  EXPECT_EQ(alpha->GetPixel(15, 3), 255);
  EXPECT_EQ(alpha->GetPixel(5, 7), 85);
  // Shown() drops the alpha, leaving only the colour of the pixel at (5, 7).
  EXPECT_EQ(Shown().pixel(5, 7), qRgb(80, 210, 200));

  // Clearing first means the image read back can only come from CopyPicture.
  QGuiApplication::clipboard()->clear();
  ASSERT_TRUE(CopyPicture(View()));
  const QImage back = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
  ASSERT_TRUE(back.hasAlphaChannel());
  // The copy gives back the original image, alpha included.
  EXPECT_EQ(back, argb);
}

TEST_F(Desktop, PastingWithoutAPictureLeavesTheViewAlone) {
  ASSERT_TRUE(Shell().Open(Bmp("keep.bmp", 9, 9)));
  const QImage before = Shown();
  // Plain text is not an image, so Paste has nothing to use and reports this in the status bar.
  QGuiApplication::clipboard()->setText("not a picture");
  w->findChild<QAction*>("Paste1")->trigger();
  EXPECT_EQ(Shown(), before);
  EXPECT_EQ(w->statusBar()->currentMessage(), "The clipboard holds no picture.");
}
