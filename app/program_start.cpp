#include "app/program_start.h"

#include "codecs/install_codecs.h"
#include "dialogs/word_table.h"
#include "io/format_registry.h"
#include "platform/system_info.h"

void InstallLzwCoders() {
  // The GIF work installs DefaultGifLzwDecompress/Compress and DefaultTiffLzwDecompress/
  // Compress here; until then the library's empty slots stand.
}

void InitProcessState() {
  (void)FormatCount();  // the registry with its built-in entries
  InitDefaultDpi();
  InstallLzwCoders();
  IEInstallCodecs();
  RefreshGIFEntry();  // GIF follows the LZW slots
  InitWordTableLanguage(nullptr);
  InitWordTable();
}
