// Shows the manager's source-selection dialog and then the chosen source's own dialog, on a
// real display, for scripts/twain_screenshots.sh. Prints what it receives.
#include <QApplication>
#include <cstdio>

#include "tests/twain/twain_client.h"
#include "twain/protocol/identity.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TTwainClient client;
  if (!client.OpenManager()) return 1;
  TW_IDENTITY chosen{};
  const TW_UINT16 rc = client.Manager(DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen);
  std::printf("select: %u %s\n", rc, TwainText(chosen.ProductName).c_str());
  std::fflush(stdout);
  if (rc != TWRC_SUCCESS || !client.OpenSource(TwainText(chosen.ProductName))) return 2;
  client.Enable(true);
  for (;;) {
    const TW_UINT16 event = client.WaitEvent(60000);
    std::printf("event: 0x%x\n", event);
    std::fflush(stdout);
    if (event == MSG_XFERREADY) {
      TW_UINT16 xfer, count;
      const TDecodedImage page = client.Memory(xfer);
      std::printf("page: %dx%d, %d bits\n", page.Width, page.Height, page.Bits);
      client.EndTransfer(count);
    } else {
      break;
    }
  }
  client.Disable();
  return 0;
}
