// The program's command line: `zentrix [OPTION...] [FILE...]`. Parsed before the application
// object exists, so --help and --version work without a display; the toolkit's own options
// (-platform, -style, ...) are left for the application object to take.
#pragma once
#include <QString>
#include <QStringList>

inline constexpr const char* kProgramVersion = "1.0";

struct TCommandLine {
  enum TAction { clRun, clHelp, clVersion, clError };
  TAction Action = clRun;
  QStringList Files;  // in the order given; the first is opened, all form the browse list
  QString Error;      // for clError: what was wrong, without the program name
};

TCommandLine ParseCommandLine(const QStringList& args);  // args[0] is the program
QString CommandLineUsage();
QString CommandLineVersion();

class TfrmZentrix;
// Opens cl's first file in w (the rest become the "next" list; a lone file browses its
// folder); a file that fails shows the
// same message as when chosen in the open dialog. False when nothing could be opened.
bool ApplyCommandLine(TfrmZentrix& w, const TCommandLine& cl);

// The whole program: parse, answer --help/--version/bad options on stdout or stderr, else
// start the application with the files. main() only calls this.
int ZentrixMain(int argc, char** argv);
