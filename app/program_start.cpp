#include "app/program_start.h"

#include "codecs/install_codecs.h"
#include "codecs/lzw/lzw_install.h"
#include "dialogs/save_previews_run.h"
#include "dialogs/word_table.h"
#include "io/format_registry.h"
#include "platform/system_info.h"
#include "print/print_dialogs.h"

void InstallLzwCoders() {
  // The library starts with empty LZW slots; the application brings its own coder, so GIF
  // files and LZW TIFF pages load and save.
  IEInstallLzwCoders();
}

void InitProcessState() {
  (void)FormatCount();  // the registry with its built-in entries
  InitDefaultDpi();
  InstallLzwCoders();
  IEInstallCodecs();
  RefreshGIFEntry();  // GIF follows the LZW slots
  InitWordTableLanguage(nullptr);
  InitWordTable();
  IEInstallPrintDialogs();
  IEInstallSavePreviews();  // the application never asks, but the component's DoPreviews works
}
