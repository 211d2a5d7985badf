// The SANE bridge against SANE's test backend, compared with what scanimage delivers for the
// same device and options.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/twain/twain_client.h"
#include "tests/twain/twain_test_env.h"
#include "twain/protocol/capability.h"
#include "twain/protocol/identity.h"
#include "twain/protocol/twain_memory.h"

namespace {

// SANE reads its configuration once per process: point it at the test backend before any test
// (the manager tests list the bridge's devices too).
const std::string kSaneConfig = SaneTestConfigDir();

// A binary PNM image as scanimage writes it. Kind is the digit after the P.
struct TPnm {
  int Kind = 0;  // 4 PBM, 5 PGM, 6 PPM
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Data;
  // PBM packs eight pixels per byte, so width 10 takes 2 bytes. PGM takes one byte per pixel and
  // PPM takes three.
  size_t RowBytes() const { return Kind == 4 ? (Width + 7) / 8 : Kind == 5 ? Width : 3 * Width; }
};

// Parses the magic, width, height and, except for PBM, maxval, skipping '#' comment lines between
// numbers. It then reads Height rows of packed raster.
TPnm ReadPnm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  TPnm pnm;
  std::string magic;
  in >> magic;
  pnm.Kind = magic.size() == 2 ? magic[1] - '0' : 0;
  auto number = [&in] {
    in >> std::ws;
    while (in.peek() == '#') {
      std::string comment;
      std::getline(in, comment);
      in >> std::ws;
    }
    int v = 0;
    in >> v;
    return v;
  };
  pnm.Width = number();
  pnm.Height = number();
  if (pnm.Kind != 4) number();  // maxval
  // Consumes the single whitespace byte that separates the header from the raster.
  in.get();
  pnm.Data.resize(pnm.RowBytes() * pnm.Height);
  in.read(reinterpret_cast<char*>(pnm.Data.data()), static_cast<std::streamsize>(pnm.Data.size()));
  return pnm;
}

// The device name scanimage knows a bridge identity by.
std::string Scan(const std::string& device, const std::string& options) {
  // Each scan overwrites the same file in the temporary directory. The options go into the shell
  // line unquoted.
  const std::string out = (TwainTempDir() / "scan.pnm").string();
  EXPECT_EQ(RunCommand("scanimage -d " + device + " --format=pnm " + options + " > " + out), 0);
  return out;
}

// Walks the manager's list of sources and returns the product name of the first one whose family
// is SANE. It returns an empty string if there is none.
std::string FirstSaneSource(TTwainClient& client) {
  TW_IDENTITY id{};
  for (TW_UINT16 rc = client.Manager(DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id); rc == TWRC_SUCCESS;
       rc = client.Manager(DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id))
    if (TwainText(id.ProductFamily) == "SANE") return TwainText(id.ProductName);
  return "";
}

// Each test gets a freshly opened manager and the first SANE source, on the flatbed.
class SaneBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(client.OpenManager());
    source = FirstSaneSource(client);
    // Bridge sources are named "vendor model (device)". The listing test checks this against
    // scanimage.
    ASSERT_EQ(source, "Noname frontend-tester (test:0)");
    ASSERT_TRUE(client.OpenSource(source));
    // SANE's test backend keeps option values from one opening to the next: start each test
    // from the flatbed.
    ASSERT_EQ(client.SetOneValue(CAP_FEEDERENABLED, TWTY_BOOL, 0), TWRC_SUCCESS);
  }
  TTwainClient client;
  std::string source;
};

}  // namespace

TEST_F(SaneBridge, ListsWhatScanimageLists) {
  const std::string listing = (TwainTempDir() / "devices.txt").string();
  // The format prints device|vendor model on each line.
  ASSERT_EQ(RunCommand("scanimage -f '%d|%v %m%n' > " + listing), 0);
  std::ifstream in(listing);
  std::set<std::string> expected;
  for (std::string line; std::getline(in, line);) {
    const std::string device = line.substr(0, line.find('|'));
    expected.insert(line.substr(line.find('|') + 1) + " (" + device + ")");  // vendor+model repeats: device added
  }
  std::set<std::string> ours;
  TW_IDENTITY id{};
  for (TW_UINT16 rc = client.Manager(DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id); rc == TWRC_SUCCESS;
       rc = client.Manager(DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id))
    if (TwainText(id.ProductFamily) == "SANE") ours.insert(TwainText(id.ProductName));
  EXPECT_EQ(ours, expected);
  // The test backend here offers two devices.
  EXPECT_EQ(ours.size(), 2u);
}

// Every mode is scanned once by scanimage as the reference. The same options are then set on the
// bridge and scanned by both native and memory transfer, and each pixel is compared.
TEST_F(SaneBridge, PagesMatchScanimageForTheSameOptions) {
  struct TCase {
    TW_UINT16 pixelType;
    const char* scanimageOptions;
    int bits;
  };
  const TCase cases[] = {{TWPT_RGB, "--mode Color --depth 8 --resolution 75", 24},
                         {TWPT_GRAY, "--mode Gray --depth 8 --resolution 75", 8},
                         {TWPT_BW, "--mode Gray --depth 1 --resolution 75", 1}};
  for (const TCase& c : cases) {
    const TPnm want = ReadPnm(Scan("test:0", c.scanimageOptions));
    ASSERT_GT(want.Height, 0);
    for (bool memory : {false, true}) {
      SCOPED_TRACE(std::string(c.scanimageOptions) + (memory ? " memory" : " native"));
      // Pixel type and resolution are set again before each transfer.
      ASSERT_EQ(client.SetOneValue(ICAP_PIXELTYPE, TWTY_UINT16, c.pixelType), TWRC_SUCCESS);
      ASSERT_EQ(client.SetOneValue(ICAP_XRESOLUTION, TWTY_FIX32, 75), TWRC_SUCCESS);
      ASSERT_EQ(client.Enable(false), TWRC_SUCCESS);
      ASSERT_EQ(client.WaitEvent(), MSG_XFERREADY);
      TW_IMAGEINFO info;
      ASSERT_EQ(client.ImageInfo(info), TWRC_SUCCESS);
      EXPECT_EQ(Fix32ToDouble(info.XResolution), 75);
      EXPECT_EQ(info.BitsPerPixel, c.bits);
      TW_UINT16 rc;
      const TDecodedImage got = memory ? client.Memory(rc) : client.Native(rc);
      ASSERT_EQ(rc, TWRC_XFERDONE);
      ASSERT_EQ(got.Width, want.Width);
      ASSERT_EQ(got.Height, want.Height);
      int bad = 0;
      for (int y = 0; y < want.Height; ++y) {
        const uint8_t* w = want.Data.data() + y * want.RowBytes();
        const uint8_t* g = got.Rows.data() + y * got.RowBytes;
        for (int x = 0; x < want.Width; ++x) {
          if (c.bits == 1) {
            // PBM sets a bit for black; TWAIN's chocolate data sets it for white.
            bad += ((w[x / 8] >> (7 - x % 8)) & 1) == ((g[x / 8] >> (7 - x % 8)) & 1);
          } else if (c.bits == 8) {
            // The memory transfer carries grey values directly. The native DIB carries indices,
            // which are mapped through its palette, and the cast keeps the low byte of the entry.
            bad += (memory ? g[x] : static_cast<uint8_t>(got.Palette[g[x]])) != w[x];
          } else {
            const int r = memory ? 0 : 2, b = memory ? 2 : 0;  // native DIBs are blue-green-red
            bad += g[3 * x + r] != w[3 * x] || g[3 * x + 1] != w[3 * x + 1] || g[3 * x + b] != w[3 * x + 2];
          }
        }
      }
      EXPECT_EQ(bad, 0);
      TW_UINT16 count = 99;
      ASSERT_EQ(client.EndTransfer(count), TWRC_SUCCESS);
      EXPECT_EQ(count, 0);  // flatbed: one page
      // After the last page the source asks to be closed. The test still only disables it, because
      // the fixture reuses the open source.
      EXPECT_EQ(client.WaitEvent(), MSG_CLOSEDSREQ);
      ASSERT_EQ(client.Disable(), TWRC_SUCCESS);
    }
  }
}

// Two batches run on the same feeder: first limited to three transfers, then unlimited with -1.
// Transfers alternate memory and native. The page loop stops when no transfers remain, or after 50
// pages so a feeder that never empties cannot hang the test.
TEST_F(SaneBridge, FeederDeliversPagesUntilSaneHasNoMoreDocuments) {
  ASSERT_EQ(client.SetOneValue(ICAP_XRESOLUTION, TWTY_FIX32, 50), TWRC_SUCCESS);
  int total = 0;
  for (int limit : {3, -1}) {
    SCOPED_TRACE(limit);
    ASSERT_EQ(client.SetOneValue(CAP_FEEDERENABLED, TWTY_BOOL, 1), TWRC_SUCCESS);
    ASSERT_EQ(client.SetOneValue(CAP_XFERCOUNT, TWTY_INT16, limit), TWRC_SUCCESS);
    ASSERT_EQ(client.Enable(false), TWRC_SUCCESS);
    ASSERT_EQ(client.WaitEvent(), MSG_XFERREADY);
    int pages = 0;
    for (TW_UINT16 count = 1; count != 0 && pages < 50;) {
      TW_UINT16 rc;
      const TDecodedImage page = pages % 2 ? client.Native(rc) : client.Memory(rc);
      ASSERT_EQ(rc, TWRC_XFERDONE);
      // 30 / 25.4 * 50 = 59.06, truncated to 59 rows.
      EXPECT_EQ(page.Height, static_cast<int>(30 / 25.4 * 50));  // 30 mm at 50 dpi
      ++pages;
      ASSERT_EQ(client.EndTransfer(count), TWRC_SUCCESS);
      if (count != 0) {
        EXPECT_EQ(count, 0xFFFF);  // a feeder cannot say how many sheets remain
      }
    }
    // SANE's test feeder holds ten sheets for the device's session: the second batch takes
    // what the first left.
    total += pages;
    // The first batch must give exactly 3 pages. After the second batch the two together must give
    // all 10 sheets, so the second batch gives 7.
    EXPECT_EQ(limit > 0 ? pages : total, limit > 0 ? limit : 10);
    ASSERT_EQ(client.Disable(), TWRC_SUCCESS);
  }
}

TEST_F(SaneBridge, CapabilitiesFollowTheDeviceOptions) {
  TW_CAPABILITY cap;
  TCapValue v;
  ASSERT_EQ(client.GetCap(ICAP_XRESOLUTION, MSG_GET, cap), TWRC_SUCCESS);
  ASSERT_TRUE(ReadContainer(cap.hContainer, cap.ConType, v));
  TwainFree(cap.hContainer);
  EXPECT_EQ(cap.ConType, TWON_RANGE);
  EXPECT_EQ(v.Min, 1);
  EXPECT_EQ(v.Max, 1200);
  // 5000 is outside the 1..1200 range and is refused.
  EXPECT_EQ(client.SetOneValue(ICAP_XRESOLUTION, TWTY_FIX32, 5000), TWRC_FAILURE);

  // Pixel type and bit depth move together through mode and depth.
  ASSERT_EQ(client.SetOneValue(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), TWRC_SUCCESS);
  ASSERT_EQ(client.GetCap(ICAP_BITDEPTH, MSG_GET, cap), TWRC_SUCCESS);
  ASSERT_TRUE(ReadContainer(cap.hContainer, cap.ConType, v));
  TwainFree(cap.hContainer);
  EXPECT_EQ(v.Current, 24);
  EXPECT_EQ(v.Values, (std::vector<double>{24, 48}));
  // A 48-bit depth is chosen before switching to black and white, to show that the pixel type
  // change resets the depth to 1.
  ASSERT_EQ(client.SetOneValue(ICAP_BITDEPTH, TWTY_UINT16, 48), TWRC_SUCCESS);
  ASSERT_EQ(client.SetOneValue(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW), TWRC_SUCCESS);
  ASSERT_EQ(client.GetCap(ICAP_BITDEPTH, MSG_GETCURRENT, cap), TWRC_SUCCESS);
  ASSERT_TRUE(ReadContainer(cap.hContainer, cap.ConType, v));
  TwainFree(cap.hContainer);
  EXPECT_EQ(v.Current, 1);

  // The physical size is the largest scan area; the layout is the current one, in inches.
  ASSERT_EQ(client.GetCap(ICAP_PHYSICALWIDTH, MSG_GETCURRENT, cap), TWRC_SUCCESS);
  ASSERT_TRUE(ReadContainer(cap.hContainer, cap.ConType, v));
  TwainFree(cap.hContainer);
  // 300 mm is 11.811 inches.
  EXPECT_NEAR(v.Current, 300 / 25.4, 1e-4);
  TW_IMAGELAYOUT layout{};
  ASSERT_EQ(client.Source(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
  // The default scan area is 40 by 30 mm, about 1.575 by 1.181 inches.
  EXPECT_NEAR(Fix32ToDouble(layout.Frame.Right), 40 / 25.4, 1e-4);
  EXPECT_NEAR(Fix32ToDouble(layout.Frame.Bottom), 30 / 25.4, 1e-4);
  layout.Frame.Right = DoubleToFix32(2.0);
  layout.Frame.Bottom = DoubleToFix32(1.0);
  ASSERT_EQ(client.Source(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS);
  ASSERT_EQ(client.SetOneValue(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
  ASSERT_EQ(client.SetOneValue(ICAP_XRESOLUTION, TWTY_FIX32, 100), TWRC_SUCCESS);
  ASSERT_EQ(client.Enable(false), TWRC_SUCCESS);
  ASSERT_EQ(client.WaitEvent(), MSG_XFERREADY);
  TW_IMAGEINFO info;
  ASSERT_EQ(client.ImageInfo(info), TWRC_SUCCESS);
  EXPECT_NEAR(info.ImageWidth, 200, 2);  // two inches at 100 dpi, as the backend rounds millimetres
  EXPECT_NEAR(info.ImageLength, 100, 2);
  EXPECT_EQ(info.PixelType, TWPT_GRAY);
  // The page is only inspected, not transferred. Resetting drops the pending transfer so the
  // source can be disabled.
  EXPECT_EQ(client.ResetTransfers(), TWRC_SUCCESS);
  EXPECT_EQ(client.Disable(), TWRC_SUCCESS);
}

// Enabling with the UI shows the bridge's options dialog. The test finds it among the visible
// top-level widgets by object name and drives its controls directly.
TEST_F(SaneBridge, OwnDialogScansAndAsksToBeClosed) {
  ASSERT_EQ(client.Enable(true), TWRC_SUCCESS);
  QWidget* dialog = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "SaneOptionsDialog" && w->isVisible()) dialog = w;
  ASSERT_NE(dialog, nullptr);
  auto* mode = dialog->findChild<QComboBox*>("mode");
  ASSERT_NE(mode, nullptr);
  mode->setCurrentText("Color");  // through the dialog, the source's capability follows
  TW_CAPABILITY cap;
  TCapValue v;
  ASSERT_EQ(client.GetCap(ICAP_PIXELTYPE, MSG_GETCURRENT, cap), TWRC_SUCCESS);
  ASSERT_TRUE(ReadContainer(cap.hContainer, cap.ConType, v));
  TwainFree(cap.hContainer);
  EXPECT_EQ(v.Current, TWPT_RGB);
  EXPECT_NE(dialog->findChild<QWidget*>("resolution"), nullptr);

  // Clicking Scan is what makes the source post MSG_XFERREADY.
  dialog->findChild<QPushButton*>("ScanButton")->click();
  ASSERT_EQ(client.WaitEvent(), MSG_XFERREADY);
  TW_UINT16 rc, count;
  const TDecodedImage page = client.Memory(rc);
  ASSERT_EQ(rc, TWRC_XFERDONE);
  EXPECT_EQ(page.Bits, 24);
  ASSERT_EQ(client.EndTransfer(count), TWRC_SUCCESS);
  EXPECT_EQ(count, 0);
  // The dialog stays up after a scan; Close asks the application to close the source.
  EXPECT_TRUE(dialog->isVisible());
  // The click is queued rather than made here, so it runs from the event loop while WaitEvent is
  // already waiting for the close request.
  QTimer::singleShot(0, [dialog] { dialog->findChild<QPushButton*>("CloseButton")->click(); });
  EXPECT_EQ(client.WaitEvent(), MSG_CLOSEDSREQ);
  ASSERT_EQ(client.Disable(), TWRC_SUCCESS) << client.ManagerCondition();
  // After Disable the dialog is gone, not just hidden.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_NE(w->objectName(), "SaneOptionsDialog");
}
