// The command line: the parser's table, the real program answering --help, --version and a
// bad option, and files given at start opened through the same path as the program's.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStatusBar>

#include "app/command_line.h"
#include "io/image_io.h"
#include "tests/app/desktop_fixture.h"

namespace {

struct ParseCase {
  QStringList args;
  TCommandLine::TAction action;
  QStringList files;
  QString error;
};

// The program as built, run as a user runs it.
struct ProgramRun {
  int exitCode = -1;
  QString out, err;
};
ProgramRun RunZentrix(const QStringList& args) {
  QProcess p;
  p.start(ZX_ZENTRIX_BINARY, args);
  ProgramRun r;
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished();
    return r;
  }
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
  r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
  r.err = QString::fromLocal8Bit(p.readAllStandardError());
  return r;
}

}  // namespace

TEST(CommandLine, ParsesFilesOptionsAndToolkitOptions) {
  using A = TCommandLine::TAction;
  const ParseCase cases[] = {
      {{"zentrix"}, A::clRun, {}, {}},
      {{"zentrix", "a.jpg", "b.png"}, A::clRun, {"a.jpg", "b.png"}, {}},
      {{"zentrix", "--help", "a.jpg"}, A::clHelp, {}, {}},
      {{"zentrix", "a.jpg", "-h"}, A::clHelp, {"a.jpg"}, {}},
      {{"zentrix", "--version"}, A::clVersion, {}, {}},
      {{"zentrix", "-v"}, A::clVersion, {}, {}},
      {{"zentrix", "--bogus", "a.jpg"}, A::clError, {}, "unknown option '--bogus'"},
      {{"zentrix", "-x"}, A::clError, {}, "unknown option '-x'"},
      // The toolkit's own options pass, with their values; they are not files.
      {{"zentrix", "-style", "fusion", "a.jpg"}, A::clRun, {"a.jpg"}, {}},
      {{"zentrix", "--platform=offscreen", "a.jpg", "-reverse"}, A::clRun, {"a.jpg"}, {}},
      {{"zentrix", "a.jpg", "-platform"}, A::clError, {"a.jpg"}, "option '-platform' needs a value"},
      // After "--" everything is a file, even "--help".
      {{"zentrix", "--", "--help", "-x.png"}, A::clRun, {"--help", "-x.png"}, {}},
      {{"zentrix", "-"}, A::clRun, {"-"}, {}},
  };
  for (const ParseCase& c : cases) {
    const TCommandLine cl = ParseCommandLine(c.args);
    EXPECT_EQ(cl.Action, c.action) << c.args.join(' ').toStdString();
    EXPECT_EQ(cl.Files, c.files) << c.args.join(' ').toStdString();
    EXPECT_EQ(cl.Error, c.error) << c.args.join(' ').toStdString();
  }
}

TEST(CommandLine, TheProgramAnswersHelpVersionAndBadOptionsWithoutAWindow) {
  // No display is needed for these: they are answered before the toolkit starts.
  const ProgramRun help = RunZentrix({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.startsWith("Usage: zentrix [OPTION...] [FILE...]\n")) << help.out.toStdString();
  EXPECT_TRUE(help.out.contains("--version"));
  EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();

  const ProgramRun version = RunZentrix({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "zentrix 1.0\n");

  const ProgramRun bad = RunZentrix({"--frobnicate", "x.png"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_TRUE(bad.out.isEmpty());
  EXPECT_EQ(bad.err, "zentrix: unknown option '--frobnicate'\nTry 'zentrix --help' for more information.\n");
}

using CommandLineStart = DesktopFixture;

TEST_F(CommandLineStart, TheFirstFileOpensAndAllFormTheBrowseList) {
  const QString a = Bmp("first.bmp", 37, 21);
  const QString b = Bmp("second.bmp", 5, 9);
  // Relative names are taken from the current folder, as a shell passes them.
  const QString before = QDir::currentPath();
  QDir::setCurrent(dir);
  const bool opened = ApplyCommandLine(*w, ParseCommandLine({"zentrix", "first.bmp", b}));
  QDir::setCurrent(before);
  ASSERT_TRUE(opened);
  EXPECT_EQ(View().GetBitmap()->Width(), 37);
  EXPECT_EQ(View().GetBitmap()->Height(), 21);
  EXPECT_EQ(w->BrowseList(), (QStringList{a, b}));
  EXPECT_EQ(w->BrowseIndex(), 0);
  EXPECT_EQ(Shell().Recent().Items().value(0), a);
}

TEST_F(CommandLineStart, ALoneFileBrowsesItsFolder) {
  const QString a = Bmp("one.bmp", 6, 6);
  const QString b = Bmp("two.bmp", 8, 8);
  ASSERT_TRUE(ApplyCommandLine(*w, ParseCommandLine({"zentrix", b})));
  EXPECT_EQ(View().GetBitmap()->Width(), 8);
  EXPECT_TRUE(w->BrowseList().contains(a));
  EXPECT_EQ(w->BrowseList().value(w->BrowseIndex()), b);
}

TEST_F(CommandLineStart, AMissingFileShowsTheOpenMessageAndLeavesTheBlankPicture) {
  const int width = View().GetBitmap()->Width();
  const QString missing = QDir(dir).filePath("nowhere.png");
  QString text;
  AnswerMessageBox(&text);
  EXPECT_FALSE(ApplyCommandLine(*w, ParseCommandLine({"zentrix", missing})));
  EXPECT_TRUE(text.contains("nowhere.png")) << text.toStdString();
  EXPECT_EQ(View().GetBitmap()->Width(), width);
  EXPECT_TRUE(Shell().Recent().Items().isEmpty());

  // The same name typed into the open dialog says the same.
  WhileShown(w->OpenImage(), [&](TIEFileChooser& c, QDialog&) {
    c.SetFileNameText(missing);
    c.Confirm();
  });
  QString fromDialog;
  AnswerMessageBox(&fromDialog);
  w->OpenBtnClick();
  EXPECT_EQ(fromDialog, text);
}
