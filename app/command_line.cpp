/*
 * Parses the program's arguments before any GUI exists, then starts the application. Help, version
 * and errors are printed and end the process without a window. Otherwise the window is built, its
 * session restored and the window shown, and the remaining arguments are opened as files. Toolkit
 * options are recognised only to be skipped, since QApplication reads them itself from argc and
 * argv.
 */
#include "app/command_line.h"

#include <QApplication>
#include <cstdio>

#include "app/desktop_shell.h"
#include "app/main_window.h"
#include "app/program_start.h"

namespace {

// The toolkit's own options; those that take a value consume the next argument.
struct TToolkitOption {
  const char* name;
  bool value;
};
constexpr TToolkitOption kToolkitOptions[] = {
    {"platform", true},  {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true}, {"qwindowtitle", true}, {"display", true},
    {"geometry", true},  {"style", true}, {"stylesheet", true}, {"session", true}, {"title", true},
    {"name", true},      {"reverse", false}, {"widgetcount", false}, {"nograb", false}, {"dograb", false},
};

// For -style=fusion the name is style and the value is inline. The returned kInline entry
// therefore says no further argument is consumed.
const TToolkitOption* ToolkitOption(const QString& arg) {
  // Qt accepts both -style and --style, and -style=x.
  QString name = arg.mid(arg.startsWith("--") ? 2 : 1);
  const bool inlineValue = name.contains('=');
  name = name.section('=', 0, 0);
  for (const TToolkitOption& o : kToolkitOptions)
    if (name == QLatin1String(o.name)) {
      static constexpr TToolkitOption kInline{"", false};
      return inlineValue ? &kInline : &o;
    }
  return nullptr;
}

}  // namespace

TCommandLine ParseCommandLine(const QStringList& args) {
  TCommandLine cl;
  bool options = true;
  // Index 0 is the program name. A lone "-", anything not starting with '-', and everything after
  // "--" are files.
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (!options || a == "-" || !a.startsWith('-')) {
      cl.Files << a;
      continue;
    }
    if (a == "--") {
      options = false;
    } else if (a == "--help" || a == "-h" || a == "-?") {
      cl.Action = TCommandLine::clHelp;
      return cl;
    } else if (a == "--version" || a == "-v") {
      cl.Action = TCommandLine::clVersion;
      return cl;
    } else if (const TToolkitOption* o = ToolkitOption(a)) {
      // For "-style fusion a.png", fusion is skipped and a.png becomes the only file. A value
      // option at the end of the list is an error.
      if (o->value) {
        if (i + 1 >= args.size()) {
          cl.Action = TCommandLine::clError;
          cl.Error = QString("option '%1' needs a value").arg(a);
          return cl;
        }
        ++i;
      }
    } else {
      cl.Action = TCommandLine::clError;
      cl.Error = QString("unknown option '%1'").arg(a);
      return cl;
    }
  }
  return cl;
}

QString CommandLineUsage() {
  return "Usage: zentrix [OPTION...] [FILE...]\n"
         "Show a picture file; the other FILEs can be stepped through with Next and Previous.\n"
         "\n"
         "  -h, --help       show this help and exit\n"
         "  -v, --version    show the version and exit\n"
         "  --               end of options (for file names that begin with '-')\n"
         "\n"
         "Readable types: BMP, TIFF, JPEG, PNG, GIF, PCX, TGA, PBM/PGM/PPM, ICO, CUR, WMF, EMF,\n"
         "JPEG 2000 (JP2, J2K).\n";
}

QString CommandLineVersion() { return QString("zentrix %1\n").arg(kProgramVersion); }

bool ApplyCommandLine(TfrmZentrix& w, const TCommandLine& cl) {
  return TDesktopShell::For(w).OpenList(cl.Files);
}

int ZentrixMain(int argc, char** argv) {
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  const TCommandLine cl = ParseCommandLine(args);
  switch (cl.Action) {
    case TCommandLine::clHelp:
      std::fputs(CommandLineUsage().toLocal8Bit().constData(), stdout);
      return 0;
    case TCommandLine::clVersion:
      std::fputs(CommandLineVersion().toLocal8Bit().constData(), stdout);
      return 0;
    case TCommandLine::clError:
      std::fprintf(stderr, "zentrix: %s\nTry 'zentrix --help' for more information.\n",
                   cl.Error.toLocal8Bit().constData());
      // Exit code 2 marks a usage error; help and version exit with 0.
      return 2;
    case TCommandLine::clRun:
      break;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(kApplicationTitle);
  QApplication::setApplicationVersion(kProgramVersion);
  QApplication::setDesktopFileName(kDesktopFileId);
  InitProcessState();
  TfrmZentrix frmZentrix;
  // The session is restored before the window is shown, and command-line files are opened after
  // it. ApplyCommandLine's result is not checked.
  TDesktopShell::For(frmZentrix).RestoreSession();
  frmZentrix.show();
  ApplyCommandLine(frmZentrix, cl);
  return QApplication::exec();
}
