// The acquisition side of TWAIN against the real stack: our source manager and the
// scriptable test source, loaded from the program's library folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "acquire/twain_connection.h"
#include "acquire/twain_params.h"
#include "image/ie_bitmap.h"
#include "io/io_params.h"
#include "platform/system_directory.h"
#include "tests/twain/twain_test_env.h"

namespace {

// The manager lists the SANE bridge's devices too: point SANE at its test backend.
const std::string kSaneConfig = SaneTestConfigDir();

// Expected samples at pixel x, row y of page p, cut to 8 bits; the pattern checks below compare
// the acquired pixels with them.
uint8_t R(int x, int, int p) { return static_cast<uint8_t>(x + 3 * p); }
uint8_t G(int, int y, int p) { return static_cast<uint8_t>(2 * y + p); }
uint8_t B(int x, int y, int) { return static_cast<uint8_t>(x + y); }
uint8_t Grey(int x, int y, int p) { return static_cast<uint8_t>(x + 2 * y + 5 * p); }
// A checkerboard of 4 by 4 squares whose colours swap from one page to the next.
bool White(int x, int y, int p) { return ((x / 4 + y / 4 + p) & 1) != 0; }
// Reads bit x of row y, most significant bit first.
bool Bit(TIEBitmap& b, int x, int y) { return (b.ScanLine(y)[x / 8] >> (7 - x % 8)) & 1; }

// A missing file gives an empty list, which the log checks treat as nothing logged.
std::vector<std::string> Lines(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Parameters selecting the test source (the manager lists it after the SANE devices).
struct TAcquirer {
  TIETWainParams params{nullptr};
  TIEBitmap image;
  TIOParamsVals io{nullptr};
  TAcquirer() {
    image.SetStorage(ibsMemory);
    // EXPECT rather than ASSERT, since an assertion cannot end a constructor; a failed selection
    // then shows up in the acquisition.
    EXPECT_TRUE(params.SelectSourceByName("zentrix test"));
    params.SetShowSourceUI(false);
  }
  bool Acquire(bool memory) {
    params.SetMemoryTransfer(memory);
    // Single-image acquisition into image, with the transfer mode set just before, filling io and
    // using the params' shared state.
    return AcquireImage(&image, false, params, nullptr, params.SharedState(), nullptr, &io, nullptr);
  }
};

}  // namespace

TEST(TwainParams, DefaultsFollowTheOwnerAndSelectionWorksByPrefix) {
  // Without a source manager the accessors' reads fail and leave the defaults.
  SetSystemDirectory((TwainTempDir() / "empty").string());
  TIETWainParams single(nullptr), multi(nullptr, true);
  EXPECT_FALSE(single.FeederEnabled());
  EXPECT_FALSE(single.DuplexEnabled());
  EXPECT_TRUE(multi.AutoFeed());
  EXPECT_TRUE(single.ShowSourceUI());
  EXPECT_TRUE(single.MemoryTransfer());
  EXPECT_EQ(single.Gamma(), 2.2);
  EXPECT_EQ(single.SourceName(0), "");
  EXPECT_FALSE(single.SelectSourceByName(""));
  // Restores the normal library folder for the rest of the test.
  SetSystemDirectory("");

  TScriptGuard script("page 8 8 rgb 24\n");
  TIETWainParams p(nullptr);
  // The mixed-case prefix still finds the test source.
  ASSERT_TRUE(p.SelectSourceByName("zENTRIX"));  // ASCII case folded, a prefix
  EXPECT_EQ(p.SourceName(p.SelectedSourceIndex()), "Zentrix Test Source");
  EXPECT_FALSE(p.SelectSourceByName("no such scanner"));
  EXPECT_EQ(p.SourceName(99), "");
  // An empty name selects the first source in the list.
  ASSERT_TRUE(p.SelectSourceByName(""));  // the first listed
  EXPECT_EQ(p.SelectedSourceIndex(), 0);
}

TEST(TwainParams, TheIndexSetterReadsTheNewSourceAtOnceWithTheFallbacks) {
  const auto log = TwainTempDir() / "params.log";
  std::filesystem::remove(log);
  TScriptGuard script("log " + log.string() +
                      "\ncap ICAP_XRESOLUTION onevalue fix32 -1\ncap ICAP_XSCALING none\ncap CAP_INDICATORS none\n"
                      "cap ICAP_SUPPORTEDSIZES enum uint16 1 0 1 2\ncap ICAP_UNITS enum uint16 1 0 1\npage 8 8 rgb 24\n");
  TIETWainParams p(nullptr);
  p.EnsureSourceList();
  // The test source is listed last, after the other devices, so its index is above 0.
  const int index = static_cast<int>(p.SourceList().size()) - 1;  // the test source, listed last
  ASSERT_GT(index, 0);
  p.SetSelectedSourceIndex(index);
  const size_t afterSelect = Lines(log).size();
  EXPECT_GT(afterSelect, 0u);  // read at once
  p.SetSelectedSourceIndex(index);
  // Setting the same index again must not query the source a second time.
  EXPECT_EQ(Lines(log).size(), afterSelect);  // same index: nothing read
  EXPECT_EQ(p.XResolution().Count(), 1);
  // The script answers -1 for the resolution, and the params read that as 300.
  EXPECT_EQ(p.XResolution().Items(0), 300);  // -1 as a one-value reads as 300
  ASSERT_EQ(p.XScaling().Count(), 1);
  EXPECT_EQ(p.XScaling().Items(0), 1.0);
  ASSERT_EQ(p.Orientation().Count(), 1);
  EXPECT_EQ(p.Orientation().Items(0), 0);
  EXPECT_EQ(p.Threshold(), 128);
  EXPECT_TRUE(p.Indicators());
  EXPECT_EQ(p.PixelType().CurrentValue(), TWPT_RGB);
  EXPECT_EQ(p.XResolution().Changed(), 0);  // marks of what was read are cleared ...
  EXPECT_NE(p.StandardSizes().Changed(), 0);  // ... but not those of the supported sizes
  // The loader forced inches: the offered units went back as an enumeration, then the value.
  const auto lines = Lines(log);
  // The log must hold this exact MSG_SET line for the units.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "DG_CONTROL DAT_CAPABILITY MSG_SET ICAP_UNITS con=4 value=0"),
            lines.end());
}

TEST(TwainAcquire, NegotiatesInTheThirteenStepsOrder) {
  const auto log = TwainTempDir() / "negotiate.log";
  TScriptGuard script("log " + log.string() + "\ncap ICAP_THRESHOLD onevalue fix32 128\n" +
                      "cap ICAP_CONTRAST range fix32 -1000 1000 1 0\ncap ICAP_BRIGHTNESS range fix32 -1000 1000 1 0\n" +
                      "page 8 8 rgb 24\n");
  TAcquirer a;
  a.params.PixelType().SetCurrentValue(5);  // above RGB: asked for RGB
  a.params.Contrast().SetCurrentValue(100);
  a.params.SetThreshold(90);
  a.params.XResolution().SetCurrentValue(300);
  a.params.SetUndefinedImageSize(true);
  a.params.SetFeederEnabled(true);
  a.params.SetUseAcquireFrame(true);
  a.params.SetAcquireFrameEdge(2, 1.0);
  a.params.SetAcquireFrameEdge(3, 1.0);
  std::filesystem::remove(log);
  ASSERT_TRUE(a.Acquire(true));
  std::vector<std::string> sets;
  // Only MSG_SET lines are kept, named by their capability, or by DAT_IMAGELAYOUT for the frame.
  for (const std::string& line : Lines(log)) {
    if (line.find("MSG_SET") == std::string::npos) continue;
    std::istringstream words(line);
    std::string dg, dat, msg, cap;
    words >> dg >> dat >> msg >> cap;
    sets.push_back(dat == "DAT_IMAGELAYOUT" ? dat : cap);
  }
  const std::vector<std::string> expected = {
      "ICAP_PIXELFLAVOR", "ICAP_UNDEFINEDIMAGESIZE", "ICAP_CONTRAST", "ICAP_THRESHOLD", "ICAP_XRESOLUTION",
      "ICAP_PIXELTYPE", "ICAP_XFERMECH", "CAP_FEEDERENABLED", "CAP_AUTOFEED", "CAP_INDICATORS",
      "CAP_DUPLEXENABLED", "DAT_IMAGELAYOUT"};
  // The order of the sets is checked as well as the set of names.
  EXPECT_EQ(sets, expected);
  EXPECT_EQ(a.params.PixelType().CurrentValue(), TWPT_RGB);
}

TEST(TwainAcquire, NativeAndMemoryTransfersDeliverThePattern) {
  struct TCase {
    const char* page;
    bool memory;
  };
  const TCase cases[] = {{"page 37 11 rgb 24 dpi=299.5", false}, {"page 37 11 rgb 24 dpi=300.5", true},
                         {"page 37 11 gray 8", false},           {"page 37 11 gray 8", true},
                         {"page 37 11 gray 4", false},           {"page 37 11 rgb 16 bitfields", false},
                         {"page 37 11 rgb 32", false},           {"page 37 11 bw 1", false},
                         {"page 37 11 bw 1", true},              {"page 37 11 rgb 48", false}};
  // Each case pairs a page format with native or memory transfer.
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.page) + (c.memory ? " memory" : " native"));
    TScriptGuard script(std::string(c.page) + "\n");
    TAcquirer a;
    ASSERT_TRUE(a.Acquire(c.memory));
    ASSERT_EQ(a.image.Width(), 37);
    ASSERT_EQ(a.image.Height(), 11);
    EXPECT_EQ(a.io.Width, 37);
    const std::string page = c.page;
    if (page.find("dpi=") != std::string::npos) {
      EXPECT_EQ(a.io.DpiX, 300);  // 299.5 and 300.5: halves to even
    }
    int bad = 0;
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 37; ++x) {
        // 1-bit pages stay 1-bit and are compared bit by bit with the checkerboard.
        if (page.find(" bw ") != std::string::npos) {
          ASSERT_EQ(a.image.PixelFormat(), ibf1Bit);
          bad += Bit(a.image, x, y) != White(x, y, 0);
          continue;
        }
        // Other formats arrive as 24-bit pixels in B, G, R order, so px[2] is red.
        const uint8_t* px = a.image.ScanLine(y) + 3 * x;
        if (page.find(" gray 8") != std::string::npos) {
          bad += px[0] != Grey(x, y, 0) || px[1] != Grey(x, y, 0) || px[2] != Grey(x, y, 0);
        } else if (page.find(" gray 4") != std::string::npos) {
          // The 4-bit grey value (x + y) & 15 is scaled by 17, so 15 becomes 255.
          bad += px[0] != ((x + y) & 15) * 17;
        } else if (page.find("rgb 16") != std::string::npos) {
          // 16-bit pixels keep 5 bits of red and blue and 6 of green, so the low bits are masked
          // off before the comparison.
          bad += px[2] != (R(x, y, 0) & 0xf8) || px[1] != (G(x, y, 0) & 0xfc) || px[0] != (B(x, y, 0) & 0xf8);
        } else {
          bad += px[2] != R(x, y, 0) || px[1] != G(x, y, 0) || px[0] != B(x, y, 0);
        }
      }
    EXPECT_EQ(bad, 0);
  }
}

TEST(TwainAcquire, VanillaSourcesAreInvertedAndUnknownLengthsAssembled) {
  {
    // The vanilla source delivers its bits the other way round, and after acquisition the image
    // must still match the checkerboard.
    TScriptGuard script("flavor vanilla\npage 16 4 bw 1\n");
    TAcquirer a;
    ASSERT_TRUE(a.Acquire(true));
    for (int x = 0; x < 16; ++x) EXPECT_EQ(Bit(a.image, x, 1), White(x, 1, 0)) << x;
  }
  {
    // A 256-byte buffer is far below one page of 20 x 50 x 3 bytes, so the unknown-length page
    // arrives in many pieces; the check on row 49 shows they were put together.
    TScriptGuard script("buffer 256\npage 20 50 rgb 24 unknownlength caption=scan-7\n");
    TAcquirer a;
    ASSERT_TRUE(a.Acquire(true));
    ASSERT_EQ(a.image.Height(), 50);
    EXPECT_EQ(a.io.Height, 50);
    EXPECT_EQ(a.io.FileName, "scan-7");
    EXPECT_EQ(a.image.ScanLine(49)[3 * 19 + 2], R(19, 49, 0));
  }
}

TEST(TwainAcquire, FailuresLeaveTheCallersImageAsItWas) {
  struct TCase {
    const char* script;
    bool memory;
  };
  // Each case fails at a different step: a memory transfer, a native transfer, the image info,
  // enabling the source, or a close request at once.
  const TCase cases[] = {{"page 8 8 rgb 24\nfail image imagememxfer get\n", true},
                         {"page 8 8 rgb 24\nfail image imagenativexfer get\n", false},
                         {"page 8 8 rgb 24\nfail image imageinfo get\n", true},
                         {"page 8 8 rgb 24\nfail control userinterface enableds\n", true},
                         {"closedsreq after 0\npage 8 8 rgb 24\n", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.script);
    TScriptGuard script(c.script);
    TAcquirer a;
    // A 3 by 2 image with a marker byte, which must survive every failure.
    a.image.Allocate(3, 2, ibf24RGB);
    a.image.ScanLine(1)[5] = 77;
    EXPECT_FALSE(a.Acquire(c.memory));
    ASSERT_EQ(a.image.Width(), 3);
    EXPECT_EQ(a.image.ScanLine(1)[5], 77);
  }
}

TEST(TwainAcquire, SingleImageDiscardsPendingPagesAndPageSequenceTakesThemAll) {
  const auto log = TwainTempDir() / "pages.log";
  TScriptGuard script("log " + log.string() + "\npage 8 8 rgb 24\npage 9 8 gray 8\npage 10 8 bw 1\n");
  {
    std::filesystem::remove(log);
    TAcquirer a;
    ASSERT_TRUE(a.Acquire(true));
    EXPECT_EQ(a.image.Width(), 8);
    const auto lines = Lines(log);
    // Single-image mode must discard the two pages still pending with MSG_RESET.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "DG_CONTROL DAT_PENDINGXFERS MSG_RESET"), lines.end());
  }
  {
    TAcquirer a;
    std::vector<int> widths;
    TIOParamsVals named(nullptr);
    // The handler sees each page and points params at named, so named ends up with the fields of
    // the last page, the 1-bit one.
    auto handler = [&](TIEBitmap* page, TIOParamsVals*& params) {
      widths.push_back(page->Width());
      params = &named;
    };
    a.params.SetMemoryTransfer(false);
    ASSERT_TRUE(AcquireImage(nullptr, true, a.params, nullptr, a.params.SharedState(), nullptr, nullptr, handler));
    EXPECT_EQ(widths, (std::vector<int>{8, 9, 10}));
    EXPECT_EQ(named.Width, 10);
    EXPECT_EQ(named.BitsPerSample, 1);
  }
}

TEST(TwainAcquire, AbortingFromProgressEndsTheMemoryTransferWithoutAnImage) {
  // Rows of 8 pixels take 24 bytes, so a 100-byte buffer holds 4 rows and the 40 rows arrive in 10
  // strips.
  TScriptGuard script("buffer 100\npage 8 40 rgb 24\n");
  TAcquirer a;
  bool aborting = false;
  std::vector<int> seen;
  TwainProgress progress;
  progress.Aborting = &aborting;
  progress.OnProgress = [&](void*, int per) {
    seen.push_back(per);
    // The abort is set once progress reaches 40, partway through the strips.
    aborting = per >= 40;
  };
  a.params.SetMemoryTransfer(true);
  EXPECT_FALSE(AcquireImage(&a.image, false, a.params, nullptr, a.params.SharedState(), &progress, &a.io, nullptr));
  ASSERT_FALSE(seen.empty());
  // The first strip is 4 rows of 40, that is 10 percent.
  EXPECT_EQ(seen.front(), 10);  // 4 rows of 40 per strip
  EXPECT_LT(seen.back(), 100);
  EXPECT_EQ(a.image.Width(), 0);
}

TEST(TwainAcquire, ReleaseFreesTheManagerAndTheProxyWindow) {
  TScriptGuard script("page 8 8 rgb 24\n");
  TAcquirer a;
  ASSERT_TRUE(a.Acquire(true));
  TwainSharedState& shared = a.params.SharedState();
  EXPECT_NE(shared.Library, nullptr);
  const TWindowHandle proxy = shared.ProxyWindow;
  ASSERT_TRUE(IsMessageWindow(proxy));
  // A second acquisition must reuse the loaded manager and the same proxy window.
  ASSERT_TRUE(a.Acquire(false));  // reuses both
  EXPECT_EQ(shared.ProxyWindow, proxy);
  ReleaseTwain(shared, nullptr);
  EXPECT_EQ(shared.Library, nullptr);
  // After the release the proxy window must be gone.
  EXPECT_FALSE(IsMessageWindow(proxy));
}
