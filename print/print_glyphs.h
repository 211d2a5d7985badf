// The pictures of the print dialogs' buttons, drawn once per process.
#pragma once
#include <QIcon>

// A small page with a block at one of the nine positions (0 top-left .. 8 bottom-right).
QIcon PositionGlyph(int position);
// A printer, and a printer with a sheet and a gear-like mark for the setup.
QIcon PrinterGlyph();
QIcon PrinterSetupGlyph();
