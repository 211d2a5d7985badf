// The print dialogs as the I/O component reaches them: IEInstallPrintDialogs puts the runner
// into the component's print-dialog slot (program start calls it), after which
// ZIzaraRuDO::PrintDialog(0) shows the compact dialog and PrintDialog(1) the full-window one.
#pragma once

class QDialog;
class TIEPrintForm;
class TPrinter;
class ZIzaraRuDO;

// Installs the print dialogs into ZIzaraRuDO::PrintDialog.
void IEInstallPrintDialogs();

// Runs dialog mode (0 compact, 1 full window) for io as PrintDialog does: the form gets
// PrintIO, MeasureUnit, the language and PreviewFont, OnIOPreview may adjust it, and it is
// shown modally and freed. True when it closed with the OK result; false for other modes.
bool IEExecutePrintDialog(ZIzaraRuDO& io, int mode);

// The form behind OnIOPreview's PreviewForm (a QDialog*); null for anything else.
TIEPrintForm* AsPrintForm(void* PreviewForm);

// The process-wide printer object (the platform's printer) that the dialogs preview and
// print on unless a form is given another; created on first use, kept until the end.
TPrinter& Printer();
