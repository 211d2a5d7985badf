// ZIzaraRuDO::PrintDialog and the slot its runner is installed in. Written only at start-up,
// so it is not locked.
#include "io/image_io.h"

namespace {

TIEPrintDialogRunner g_print_dialog_runner = nullptr;

}  // namespace

void IESetPrintDialogRunner(TIEPrintDialogRunner runner) { g_print_dialog_runner = runner; }

TIEPrintDialogRunner IEPrintDialogRunner() { return g_print_dialog_runner; }

bool ZIzaraRuDO::PrintDialog(int mode) {
  if (mode != 0 && mode != 1) return false;
  if (g_print_dialog_runner == nullptr) return false;
  return g_print_dialog_runner(*this, mode);
}
