// What the program sets up before its first window, and the application's title.
#pragma once

inline constexpr const char* kApplicationTitle = "Quorvel - Zentrix";

// The LZW coder's call site: fills the four process-wide LZW routine slots. This build has
// no LZW coder, so the slots stay empty and GIF is neither offered nor read.
void InstallLzwCoders();

// The process-wide state, in start order: the format registry, the screen resolution (the
// QApplication must exist), the LZW slots, every installed codec (which builds the state
// its format needs), the word table and the dialog language from the locale, and the print
// dialogs behind the I/O component's PrintDialog.
void InitProcessState();
