// File > Save As: every type the registry writes round-trips through `zxtool dump`; the
// save-parameters form is shown for types that have options; an existing file is replaced
// only after confirmation and keeps its permissions; a failed save leaves nothing behind.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>

#include "app/clipboard_commands.h"
#include "app/save_as.h"
#include "dialogs/file_chooser.h"
#include "dialogs/open_filter.h"
#include "dialogs/save_file_dialog.h"
#include "dialogs/save_previews_form.h"
#include "io/image_io.h"
#include "tests/app/desktop_fixture.h"

namespace {

// Six flat colour blocks: few enough colours for every palette writer to keep them exact.
QImage Blocks() {
  // A 48x32 picture split into 16-pixel blocks, three across and two down. The colour index is
  // (x/16) + 3*(y/16); for example, x=20 and y=20 gives 1 + 3 = 4, which is the dark grey.
  QImage img(48, 32, QImage::Format_RGB888);
  const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 255),
                          qRgb(250, 250, 250), qRgb(20, 20, 20), qRgb(255, 200, 0)};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) img.setPixel(x, y, colours[(x / 16) + 3 * (y / 16)]);
  return img;
}

// The pixels of a file as zxtool decodes them (RGB; alpha dropped); null on failure.
QImage Dump(const QString& file, const QString& scratch) {
  // Decodes through the dump tool into a PAM file, reads header lines up to ENDHDR, and keeps the
  // first three bytes of each pixel. Any failure along the way gives a null image.
  const QString pam = scratch + "/dump.pam";
  // Removing the old dump first means a dump left by an earlier call is never read by mistake.
  QFile::remove(pam);
  QProcess p;
  p.start(ZX_ZXTOOL_BINARY, {"dump", file, pam});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
  QFile f(pam);
  if (!f.open(QIODevice::ReadOnly)) return {};
  int width = 0, height = 0, depth = 0;
  while (true) {
    const QByteArray line = f.readLine().trimmed();
    // An empty line at the end of the file means ENDHDR never came.
    if (line.isEmpty() && f.atEnd()) return {};
    if (line == "ENDHDR") break;
    const QList<QByteArray> kv = line.split(' ');
    // Lines without a key and a value, such as the P7 magic line, are skipped.
    if (kv.size() < 2) continue;
    if (kv[0] == "WIDTH") width = kv[1].toInt();
    if (kv[0] == "HEIGHT") height = kv[1].toInt();
    if (kv[0] == "DEPTH") depth = kv[1].toInt();
  }
  if (width <= 0 || height <= 0 || depth < 3) return {};
  const QByteArray data = f.readAll();
  // Checks that the data holds width*height*depth bytes, for example 48*32*3 = 4608. The qsizetype
  // cast keeps large sizes from overflowing int.
  if (data.size() < static_cast<qsizetype>(width) * height * depth) return {};
  QImage out(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const auto* px = reinterpret_cast<const uint8_t*>(data.constData()) + (static_cast<qsizetype>(y) * width + x) * depth;
      out.setPixel(x, y, qRgb(px[0], px[1], px[2]));
    }
  return out;
}

// Returns the average absolute per-channel difference, in the range 0 to 255. It walks the size of
// a, so callers first assert that the two sizes are equal.
double MeanAbsDiff(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * a.width() * a.height());
}

// Returns the largest difference found in any single channel of any pixel.
int MaxDiff(const QImage& a, const QImage& b) {
  int most = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                       std::abs(qBlue(p) - qBlue(q))});
    }
  return most;
}

// Returns an empty array when the file cannot be opened.
QByteArray Contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden files are listed too, so a leftover hidden temporary file would make the comparison fail.
// The list is sorted by name, to match written.sort().
QStringList FilesIn(const QString& dir) {
  return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

struct SaveAs : DesktopFixture {
  void SetUp() override {
    DesktopFixture::SetUp();
    out = QDir(dir).filePath("out");
    QDir().mkpath(out);
    ASSERT_TRUE(ShowPicture(View(), Blocks()));
  }
  // Saves without the form (it is answered as handled).
  bool SaveQuietly(const QString& path, int filterIndex = 1) {
    // Answering handled means the parameters form is never shown. The handler is cleared
    // afterwards so that later calls do show the form.
    View().ImageIO().OnDoPreviews = [](void*, bool& handled) { handled = true; };
    TSaveAsCommand command(w.get(), View().ImageIO());
    command.ReportError = [this](const QString& m) { errors << m; };
    // filterIndex is 1-based and selects the file type when the name's extension does not.
    const bool ok = command.SaveChosen(path, filterIndex);
    View().ImageIO().OnDoPreviews = nullptr;
    return ok;
  }
  QString out;
  QStringList errors;
};

}  // namespace

TEST_F(SaveAs, EveryWritableTypeRoundTripsThroughZxtool) {
  const auto pairs = FilterPairs(BuildSaveFilter());
  ASSERT_GE(pairs.size(), 8u);  // BMP, TIFF, JPEG, PNG, GIF, PCX, TGA, PXM, JPEG 2000 ...
  QStringList written;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const QString ext = QString::fromStdString(DefaultExtFromPattern(pairs[i].second));
    const QString path = QDir(out).filePath("picture" + ext);
    SCOPED_TRACE(path.toStdString());
    const TIEFileType type = SaveTypeForName(path);
    ASSERT_NE(type, ftUnknown);
    // The filter index is i + 1, because indexes here are 1-based.
    ASSERT_TRUE(SaveQuietly(path, static_cast<int>(i) + 1)) << errors.join('\n').toStdString();
    written << QFileInfo(path).fileName();
    const QImage back = Dump(path, dir);
    ASSERT_FALSE(back.isNull());
    ASSERT_EQ(back.size(), Blocks().size());
    // Lossy types only need to stay close on average. GIF is allowed an error of 2 per channel,
    // and every other type must match exactly.
    if (type == ftJPEG || type == ftJP2 || type == ftJ2K)
      EXPECT_LT(MeanAbsDiff(back, Blocks()), 6.0);
    else if (type == ftGIF)
      EXPECT_LE(MaxDiff(back, Blocks()), 2);  // the quantizer's palette is close, not exact
    else
      EXPECT_EQ(back, Blocks());
  }
  // Only the pictures: no temporary was left behind.
  written.sort();
  EXPECT_EQ(FilesIn(out), written);
}

TEST_F(SaveAs, ANameWithoutAWritableExtensionTakesTheChosenType) {
  const auto pairs = FilterPairs(BuildSaveFilter());
  // 1-based index of a filter whose patterns include *.png. The value 0 means no such filter
  // exists.
  int png = 0;
  for (size_t i = 0; i < pairs.size(); ++i)
    if (pairs[i].second.find("*.png") != std::string::npos) png = static_cast<int>(i) + 1;
  ASSERT_GT(png, 0);
  // ".v2" is not a writable extension, so the chosen type's extension is appended rather than
  // replacing it.
  ASSERT_TRUE(SaveQuietly(QDir(out).filePath("notes.v2"), png));
  EXPECT_TRUE(QFile::exists(QDir(out).filePath("notes.v2.png")));
  EXPECT_EQ(Dump(QDir(out).filePath("notes.v2.png"), dir), Blocks());
}

TEST_F(SaveAs, TheDialogOffersWritersAndTheFormIsShownForTheType) {
  TSaveAsCommand command(w.get(), View().ImageIO());
  QStringList types;
  command.RunDialog = [&](TSaveFileDialog& d) {
    d.OnShown = [&](TIEFileChooser& c, QDialog&) {
      auto* combo = c.findChild<QComboBox*>("FileTypeCombo");
      for (int i = 0; i < combo->count(); ++i) types << combo->itemText(i);
      EXPECT_EQ(c.findChild<QPushButton*>("OpenButton")->text(), "Save");
      EXPECT_EQ(c.FileNameText(), "Untitled.png");  // a picture without a file goes to PNG
      c.SetFolder(out);
      c.SetFileNameText("form.jpg");
      c.Confirm();
    };
    return d.Execute();
  };
  // The form comes up for JPEG (the component hands it over just before showing it); OK saves.
  QString sheet;
  // Captured by reference, so the second Run, which reuses the same preview handler, clicks Cancel
  // (Button2) instead of OK.
  const char* press = "Button1";
  View().ImageIO().OnIOPreview = [&](void*, void* previewForm) {
    auto* form = static_cast<TfIOPreviews*>(previewForm);
    sheet = form->windowTitle();
    // The handler runs before the form is shown. The queued click, with the form as its context,
    // fires once the form's loop is running.
    QTimer::singleShot(0, form, [form, &press] { form->findChild<QPushButton*>(press)->click(); });
  };
  ASSERT_TRUE(command.Run());
  EXPECT_EQ(sheet, "Parameters Preview");
  EXPECT_FALSE(types.contains("All graphics"));
  EXPECT_TRUE(types.filter("(BMP").size() == 1 && types.filter("(PNG)").size() == 1) << types.join('|').toStdString();
  EXPECT_EQ(command.SavedPath(), QDir(out).filePath("form.jpg"));
  EXPECT_FALSE(Dump(command.SavedPath(), dir).isNull());

  // Cancel in the form writes nothing.
  command.RunDialog = [&](TSaveFileDialog& d) {
    // Skips the real dialog: it sets the name directly and reports acceptance.
    d.SetFileName(QDir(out).filePath("cancelled.jpg"));
    return true;
  };
  press = "Button2";
  sheet.clear();
  EXPECT_FALSE(command.Run());
  EXPECT_EQ(sheet, "Parameters Preview");
  EXPECT_FALSE(QFile::exists(QDir(out).filePath("cancelled.jpg")));
}

TEST_F(SaveAs, AnExistingFileIsReplacedOnlyAfterConfirmationAndKeepsItsMode) {
  const QString target = QDir(out).filePath("existing.png");
  {
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old contents");
  }
  // The 0640 mode set here is checked again after the replacement.
  ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
  int asked = 0;
  bool answer = false;
  TSaveAsCommand command(w.get(), View().ImageIO());
  command.ConfirmOverwrite = [&](const QString& path) {
    EXPECT_EQ(path, target);
    ++asked;
    return answer;
  };
  command.RunDialog = [&](TSaveFileDialog& d) {
    d.OnShown = [&](TIEFileChooser& c, QDialog& window) {
      c.SetFolder(out);
      c.SetFileNameText("existing");  // the type's extension is added
      c.Confirm();
      if (window.isVisible()) window.reject();  // refused: the dialog stayed open
    };
    return d.Execute();
  };
  View().ImageIO().OnDoPreviews = [](void*, bool& handled) { handled = true; };
  // The refusal makes Run return false and leaves the old contents in place.
  EXPECT_FALSE(command.Run());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Contents(target), "old contents");

  answer = true;
  ASSERT_TRUE(command.Run());
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Dump(target, dir), Blocks());
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Only the target remains, so no temporary file was left next to it.
  EXPECT_EQ(FilesIn(out), QStringList{"existing.png"});
}

TEST_F(SaveAs, AWriterFailureLeavesNoFileAndTheOldOneIntact) {
  const QString target = QDir(out).filePath("kept.bmp");
  {
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("the user's file");
  }
  // The writer is stopped half-way, as a full disk or a failing device would.
  ZIzaraRuDO& io = View().ImageIO();
  // Setting Aborting at 40 percent progress stops the writer part-way through.
  io.OnProgress = [&io](void*, int per) {
    if (per >= 40) io.SetAborting(true);
  };
  EXPECT_FALSE(SaveQuietly(target));
  io.OnProgress = nullptr;
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith("Could not save \"kept.bmp\".")) << errors[0].toStdString();
  EXPECT_EQ(Contents(target), "the user's file");
  EXPECT_EQ(FilesIn(out), QStringList{"kept.bmp"});
}

TEST_F(SaveAs, AReadOnlyFolderFailsCleanly) {
  const QString locked = QDir(dir).filePath("locked");
  QDir().mkpath(locked);
  ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
  // Checked rather than assumed, because a privileged user can still write to a 0555 folder; the
  // locked case runs only when writing is really refused.
  const bool writable = ::access(QFile::encodeName(locked).constData(), W_OK) == 0;
  if (!writable) {
    EXPECT_FALSE(SaveQuietly(QDir(locked).filePath("x.png")));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("Cannot create a file in")) << errors[0].toStdString();
    EXPECT_TRUE(FilesIn(locked).isEmpty());
  }
  // A folder that does not exist fails the same way for everyone (root included).
  errors.clear();
  const QString nowhere = QDir(dir).filePath("no/such/folder/x.png");
  // Here the error text is not checked, only that exactly one error was reported and no file was
  // created.
  EXPECT_FALSE(SaveQuietly(nowhere));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_FALSE(QFile::exists(nowhere));
  ::chmod(QFile::encodeName(locked).constData(), 0755);
}
