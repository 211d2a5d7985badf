// The source manager and the scriptable test source, driven through DSM_Entry only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/system_directory.h"
#include "tests/twain/twain_client.h"
#include "tests/twain/twain_test_env.h"
#include "twain/protocol/capability.h"
#include "twain/protocol/identity.h"
#include "twain/protocol/twain_memory.h"

namespace {

// The product name of the scriptable source. Lookups match it exactly, case included.
const char* kTestSource = "Zentrix Test Source";

// The test source's pattern as twain/README.md documents it.
uint8_t R(int x, int, int p) { return static_cast<uint8_t>(x + 3 * p); }
uint8_t G(int, int y, int p) { return static_cast<uint8_t>(2 * y + p); }
uint8_t B(int x, int y, int) { return static_cast<uint8_t>(x + y); }
uint8_t Grey(int x, int y, int p) { return static_cast<uint8_t>(x + 2 * y + 5 * p); }
// A 4 x 4 checkerboard that shifts by one square on each page. For example, (5, 3, 0) gives 1 + 0
// + 0, which is odd, so that pixel is white.
bool White(int x, int y, int p) { return ((x / 4 + y / 4 + p) & 1) != 0; }

// The most significant bit is the leftmost pixel, and rows are RowBytes apart.
bool Bit(const TDecodedImage& im, int x, int y) {
  return (im.Rows[y * im.RowBytes + x / 8] >> (7 - x % 8)) & 1;
}

// Opens the manager and the test source and waits for the first MSG_XFERREADY.
struct TReadySource {
  TTwainClient client;
  // Enabling without the source's dialog may answer either TWRC_SUCCESS or TWRC_CHECKSTATUS.
  // Failures are recorded with EXPECT and the test goes on.
  explicit TReadySource(bool expectReady = true) {
    EXPECT_TRUE(client.OpenManager());
    EXPECT_TRUE(client.OpenSource(kTestSource));
    const TW_UINT16 rc = client.Enable(false);
    EXPECT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS);
    if (expectReady) {
      EXPECT_EQ(client.WaitEvent(), MSG_XFERREADY);
    }
  }
};

// Gives an empty string when the file does not exist.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(TwainManager, OpenAndCloseFollowTheManagerStates) {
  TTwainClient client;
  TW_IDENTITY id{};
  // Before MSG_OPENDSM the manager knows no session.
  EXPECT_EQ(client.Manager(DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_FAILURE);
  EXPECT_EQ(client.ManagerCondition(), TWCC_SEQERROR);
  ASSERT_TRUE(client.OpenManager());
  EXPECT_NE(client.App().Id, 0u);
  void* parent = client.Window();
  // Opening the manager a second time is a sequence error. The wrong data type for MSG_OPENDSM,
  // and a data group the manager does not know, are protocol errors.
  EXPECT_EQ(client.Manager(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent), TWRC_FAILURE);
  EXPECT_EQ(client.ManagerCondition(), TWCC_SEQERROR);
  EXPECT_EQ(client.Manager(DG_CONTROL, DAT_IDENTITY, MSG_OPENDSM, &id), TWRC_FAILURE);
  EXPECT_EQ(client.ManagerCondition(), TWCC_BADPROTOCOL);
  EXPECT_EQ(client.Manager(0x40, DAT_IDENTITY, MSG_GET, &id), TWRC_FAILURE);
  EXPECT_EQ(client.ManagerCondition(), TWCC_BADPROTOCOL);
  EXPECT_EQ(client.ManagerCondition(), TWCC_SUCCESS);  // reading the status clears it
  ASSERT_TRUE(client.CloseManager());
  // A second close fails because the manager is already closed.
  EXPECT_FALSE(client.CloseManager());
}

TEST(TwainManager, TheProgramFindsTheManagerInItsLibraryFolder) {
  // The manager library must be in the default system directory. Setting a path replaces that
  // directory, and an empty path brings back the default, compared here after resolving links.
  EXPECT_TRUE(std::filesystem::exists(SystemDirectory() + "/libzxtwaindsm.so")) << SystemDirectory();
  SetSystemDirectory("/opt/elsewhere");
  EXPECT_EQ(SystemDirectory(), "/opt/elsewhere");
  SetSystemDirectory("");
  EXPECT_EQ(std::filesystem::canonical(SystemDirectory()), std::filesystem::canonical(ZX_TWAIN_LIB_DIR));
}

TEST(TwainManager, ListsTheSourcesOfItsDirectoryAndAnswersTheDefault) {
  TTwainClient client;
  ASSERT_TRUE(client.OpenManager());
  const auto names = client.SourceNames();
  // The test source must be listed. Once the list has been walked, MSG_GETNEXT answers end of
  // list.
  EXPECT_NE(std::find(names.begin(), names.end(), kTestSource), names.end());
  TW_IDENTITY id{};
  EXPECT_EQ(client.Manager(DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id), TWRC_ENDOFLIST);
  ASSERT_EQ(client.Manager(DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &id), TWRC_SUCCESS);
  // The default source must be one of the listed names and have a nonzero Id.
  EXPECT_NE(std::find(names.begin(), names.end(), TwainText(id.ProductName)), names.end());
  EXPECT_NE(id.Id, 0u);
  // Opening the default source (empty name, Id 0) makes it the default afterwards.
  ASSERT_TRUE(client.OpenSource(""));
  const std::string opened = TwainText(client.Src().ProductName);
  ASSERT_TRUE(client.CloseSource());
  ASSERT_EQ(client.Manager(DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &id), TWRC_SUCCESS);
  EXPECT_EQ(TwainText(id.ProductName), opened);
}

TEST(TwainManager, MissingDirectoryAndLibrariesWithoutEntryGiveNoSources) {
  const auto dir = TwainTempDir() / "sources";
  std::filesystem::create_directories(dir);
  // A library that is not a source, and one that is.
  ASSERT_EQ(RunCommand("printf 'int zx_not_a_source(void){return 1;}' > " + (dir / "x.c").string() + " && cc -shared -fPIC -o " +
                       (dir / "libzxtwainbroken.so").string() + " " + (dir / "x.c").string()),
            0);
  // Removed first because create_symlink fails when the link is already there from an earlier run.
  std::filesystem::remove(dir / "libzxtwaintest.so");
  std::filesystem::create_symlink(ZX_TWAIN_LIB_DIR "/libzxtwaintest.so", dir / "libzxtwaintest.so");
  {
    // The environment variable points the manager at this folder. Each block sets it before
    // opening a new client.
    setenv("ZENTRIX_TWAIN_SOURCES", dir.c_str(), 1);
    TTwainClient client;
    ASSERT_TRUE(client.OpenManager());
    EXPECT_EQ(client.SourceNames(), std::vector<std::string>{kTestSource});
  }
  {
    // A folder that does not exist gives no sources, and every request that needs a source then
    // answers TWCC_NODS.
    setenv("ZENTRIX_TWAIN_SOURCES", (TwainTempDir() / "no-such-folder").c_str(), 1);
    TTwainClient client;
    ASSERT_TRUE(client.OpenManager());
    EXPECT_TRUE(client.SourceNames().empty());
    TW_IDENTITY id{};
    EXPECT_EQ(client.Manager(DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &id), TWRC_FAILURE);
    EXPECT_EQ(client.ManagerCondition(), TWCC_NODS);
    EXPECT_FALSE(client.OpenSource(""));
    EXPECT_EQ(client.ManagerCondition(), TWCC_NODS);
    EXPECT_EQ(client.Manager(DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &id), TWRC_FAILURE);
    EXPECT_EQ(client.ManagerCondition(), TWCC_NODS);
  }
  // Unset so later tests use the default folder.
  unsetenv("ZENTRIX_TWAIN_SOURCES");
}

TEST(TwainManager, UnknownSourceNameAndScriptErrorsFailTheOpening) {
  TTwainClient client;
  ASSERT_TRUE(client.OpenManager());
  EXPECT_FALSE(client.OpenSource("zentrix test source"));  // names match exactly
  EXPECT_EQ(client.ManagerCondition(), TWCC_NODS);
  {
    // The second page asks for 7-bit RGB, which makes the script invalid, so opening fails with an
    // operation error. Outside this block the same name opens again.
    TScriptGuard script("page 10 10 rgb 24\npage 10 10 rgb 7\n");
    EXPECT_FALSE(client.OpenSource(kTestSource));
    EXPECT_EQ(client.ManagerCondition(), TWCC_OPERATIONERROR);
  }
  EXPECT_TRUE(client.OpenSource(kTestSource));  // the manager is still usable
}

TEST(TwainManager, TripletsInTheWrongStateAnswerSequenceErrors) {
  TScriptGuard script("page 8 8 rgb 24\npage 8 8 rgb 24\n");
  TTwainClient client;
  ASSERT_TRUE(client.OpenManager());
  TW_IMAGEINFO info;
  // With no source open, the request has no destination.
  EXPECT_EQ(client.ImageInfo(info), TWRC_FAILURE);  // no source open: bad destination
  EXPECT_EQ(client.ManagerCondition(), TWCC_BADDEST);
  ASSERT_TRUE(client.OpenSource(kTestSource));
  TW_IDENTITY again{};
  SetTwainText(again.ProductName, kTestSource);
  EXPECT_EQ(client.Manager(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &again), TWRC_FAILURE);  // already open
  EXPECT_EQ(client.ManagerCondition(), TWCC_SEQERROR);

  // Each call carries a name, so a failure message says which triplet broke the state rule.
  struct TCase {
    const char* what;
    std::function<TW_UINT16()> call;
  };
  TW_USERINTERFACE ui{};
  TW_HANDLE dib = nullptr;
  // State 4, where the source is open but not enabled: none of these calls may run yet, and the
  // manager cannot close while a source is open.
  const TCase state4[] = {
      {"image info at state 4", [&] { return client.ImageInfo(info); }},
      {"native transfer at state 4", [&] { return client.Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib); }},
      {"disable at state 4", [&] { return client.Source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui); }},
      {"end of transfer at state 4", [&] { TW_UINT16 c; return client.EndTransfer(c); }},
      {"close manager with a source open", [&] { void* p = client.Window(); return client.Manager(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &p); }},
  };
  for (const TCase& c : state4) {
    EXPECT_EQ(c.call(), TWRC_FAILURE) << c.what;
    EXPECT_EQ(client.ManagerCondition(), TWCC_SEQERROR) << c.what;
  }
  ASSERT_EQ(client.Enable(false), TWRC_SUCCESS);
  // State 5, where the source is enabled but no transfer is ready: capabilities can no longer be
  // set, and the source can neither be enabled again nor closed.
  const TCase state5[] = {
      {"capability set at state 5", [&] { return client.SetOneValue(ICAP_UNITS, TWTY_UINT16, 0); }},
      {"enable twice", [&] { return client.Enable(false); }},
      {"close an enabled source", [&] { TW_IDENTITY s = client.Src(); return client.Manager(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &s); }},
      {"image info before MSG_XFERREADY", [&] { return client.ImageInfo(info); }},
  };
  for (const TCase& c : state5) {
    EXPECT_EQ(c.call(), TWRC_FAILURE) << c.what;
    EXPECT_EQ(client.ManagerCondition(), TWCC_SEQERROR) << c.what;
  }
  ASSERT_EQ(client.WaitEvent(), MSG_XFERREADY);
  TW_UINT16 rc;
  // After MSG_XFERREADY (state 6), a native transfer moves the session to state 7, where another
  // transfer and a reset are both out of sequence.
  client.Native(rc);
  ASSERT_EQ(rc, TWRC_XFERDONE);
  EXPECT_EQ(client.Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_FAILURE);  // state 7
  EXPECT_EQ(client.ManagerCondition(), TWCC_SEQERROR);
  EXPECT_EQ(client.ResetTransfers(), TWRC_FAILURE);  // MSG_RESET belongs to state 6
  TW_UINT16 count = 0;
  // Ending the transfer reports one page still pending from the two-page script and returns to
  // state 6.
  ASSERT_EQ(client.EndTransfer(count), TWRC_SUCCESS);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(client.ResetTransfers(), TWRC_SUCCESS);  // state 6 -> 5: the second page is dropped
  // Back at state 5, asking for image info is a sequence error again.
  EXPECT_EQ(client.ImageInfo(info), TWRC_FAILURE);
  EXPECT_EQ(client.ManagerCondition(), TWCC_SEQERROR);
  EXPECT_EQ(client.Disable(), TWRC_SUCCESS);
}

TEST(TwainManager, EventsArriveThroughTheMessagePumpAndForeignMessagesAreNotTheSources) {
  TTwainClient client;
  ASSERT_TRUE(client.OpenManager());
  ASSERT_TRUE(client.OpenSource(kTestSource));
  // A message of the application's own, queued before the source's, goes back to it untouched.
  int dispatched = 0;
  // The application's message is posted before enabling. It must reach the window procedure
  // exactly once while WaitEvent waits for the source's event.
  SetWindowProc(client.Window(), [&](const TMsg& m) { dispatched += m.Message == 0x4242; });
  PostMessageTo(client.Window(), 0x4242, 0, 0);
  ASSERT_EQ(client.Enable(false), TWRC_SUCCESS);
  EXPECT_EQ(client.WaitEvent(), MSG_XFERREADY);
  EXPECT_EQ(dispatched, 1);
  // This message has the source's event type but did not come from the source. It must be answered
  // TWRC_NOTDSEVENT, and the event's message reset to MSG_NULL.
  TMsg foreign{client.Window(), ZX_TWAIN_SOURCE_EVENT, 12345, MSG_XFERREADY};
  TW_EVENT event{&foreign, MSG_XFERREADY};
  EXPECT_EQ(client.Source(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
  EXPECT_EQ(event.TWMessage, MSG_NULL);
}

TEST(TwainTestSource, NativeTransfersCarryThePatternAtEveryDepth) {
  struct TCase {
    const char* page;
    int dibBits;
  };
  // Each line gives width, height, type, bits and options. dibBits is the depth the DIB arrives
  // in: 16-bit grey becomes 8 bits and 48-bit RGB becomes 24.
  const TCase cases[] = {{"page 37 11 bw 1 dpi=200", 1},          {"page 37 11 gray 4", 4},
                         {"page 37 11 gray 8 dpi=300,150", 8},    {"page 37 11 gray 16", 8},
                         {"page 37 11 rgb 16", 16},               {"page 37 11 rgb 16 bitfields", 16},
                         {"page 37 11 rgb 24", 24},               {"page 37 11 rgb 32", 32},
                         {"page 37 11 rgb 48", 24}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.page);
    TScriptGuard script(std::string(c.page) + "\n");
    TReadySource ready;
    TW_UINT16 rc;
    const TDecodedImage im = ready.client.Native(rc);
    ASSERT_EQ(rc, TWRC_XFERDONE);
    ASSERT_EQ(im.Width, 37);
    ASSERT_EQ(im.Height, 11);
    ASSERT_EQ(im.Bits, c.dibBits);
    const bool fields = std::string(c.page).find("bitfields") != std::string::npos;
    // Compression 3 marks a bitfields DIB; all other cases are uncompressed (0).
    EXPECT_EQ(im.Compression, fields ? 3u : 0u);
    int bad = 0;
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 37; ++x) {
        const uint8_t* row = im.Rows.data() + y * im.RowBytes;
        switch (c.dibBits) {
          case 1: bad += Bit(im, x, y) != White(x, y, 0); break;
          // In 4-bit grey the high nibble is the left pixel, and the value is (x + y) mod 16.
          case 4: bad += ((row[x / 2] >> (x % 2 ? 0 : 4)) & 15) != ((x + y) & 15); break;
          // 8-bit grey goes through the palette, and the low byte of each entry is compared with
          // Grey.
          case 8: bad += (im.Palette[row[x]] & 0xff) != Grey(x, y, 0); break;
          case 16: {
            const uint16_t v = static_cast<uint16_t>(row[2 * x] | row[2 * x + 1] << 8);
            // Bitfields use 5-6-5, with red in bits 11-15 and six bits of green. Plain 16-bit uses
            // 5-5-5, with red in bits 10-14. For example, x = 10 and y = 2 give R = 10, G = 4, B =
            // 12, which is 2048 + 32 + 1 = 2081 in 5-6-5.
            const uint16_t want = fields ? (R(x, y, 0) >> 3) << 11 | (G(x, y, 0) >> 2) << 5 | B(x, y, 0) >> 3
                                         : (R(x, y, 0) >> 3) << 10 | (G(x, y, 0) >> 3) << 5 | B(x, y, 0) >> 3;
            bad += v != want;
            break;
          }
          default: {
            const int step = c.dibBits / 8;
            // 24-bit and 32-bit pixels store B, G, R at 3 or 4 bytes per pixel. The fourth byte of
            // a 32-bit pixel is not checked.
            bad += row[step * x] != B(x, y, 0) || row[step * x + 1] != G(x, y, 0) || row[step * x + 2] != R(x, y, 0);
          }
        }
      }
    EXPECT_EQ(bad, 0);
    if (c.dibBits == 1) {
      // The 1-bit palette has index 0 black and index 1 white.
      EXPECT_EQ(im.Palette, (std::vector<uint32_t>{0x000000, 0xffffff}));
    }
    TW_IMAGEINFO info;
    ASSERT_EQ(ready.client.ImageInfo(info), TWRC_SUCCESS);
    // dpi=300,150 sets the X and Y resolutions separately.
    if (std::string(c.page).find("dpi=300,150") != std::string::npos) {
      EXPECT_EQ(Fix32ToDouble(info.XResolution), 300);
      EXPECT_EQ(Fix32ToDouble(info.YResolution), 150);
    }
  }
}

TEST(TwainTestSource, MemoryTransfersComeInPaddedStripsWithTheRawSamples) {
  struct TCase {
    const char* page;
    int bits;
  };
  const TCase cases[] = {{"page 45 30 bw 1", 1},   {"page 45 30 gray 8", 8},  {"page 45 30 gray 16", 16},
                         {"page 45 30 rgb 24", 24}, {"page 15 30 rgb 48", 48}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.page);
    TScriptGuard script(std::string(c.page) + "\n");
    TReadySource ready;
    TW_UINT16 rc;
    int strips = 0;
    const uint32_t buffer = 400;  // a few rows per strip, never a whole page
    const TDecodedImage im = ready.client.Memory(rc, buffer, &strips);
    ASSERT_EQ(rc, TWRC_XFERDONE);
    ASSERT_EQ(im.Height, 30);
    // Rows per strip are the buffer size divided by the row length rounded up to 4 bytes. For
    // example, 45 pixels at 24 bits is 135 bytes, padded to 136, so 400 / 136 gives 2 rows per
    // strip and 15 strips for 30 rows.
    const uint32_t perStrip = buffer / ((im.RowBytes + 3) / 4 * 4);
    EXPECT_EQ(strips, static_cast<int>((30 + perStrip - 1) / perStrip));
    int bad = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < im.Width; ++x) {
        const uint8_t* row = im.Rows.data() + y * im.RowBytes;
        switch (c.bits) {
          case 1: bad += Bit(im, x, y) != White(x, y, 0); break;
          case 8: bad += row[x] != Grey(x, y, 0); break;
          // Memory transfers keep 16-bit samples: byte 1 of each pair holds Grey and byte 0 holds
          // 255 - Grey.
          case 16: bad += row[2 * x + 1] != Grey(x, y, 0) || row[2 * x] != 255 - Grey(x, y, 0); break;
          // Memory RGB comes in R, G, B order, unlike the B, G, R order of the DIB.
          case 24: bad += row[3 * x] != R(x, y, 0) || row[3 * x + 1] != G(x, y, 0) || row[3 * x + 2] != B(x, y, 0); break;
          // Of every 6 bytes, bytes 1, 3 and 5 are compared with R, G and B; the others are not
          // checked.
          case 48: bad += row[6 * x + 1] != R(x, y, 0) || row[6 * x + 3] != G(x, y, 0) || row[6 * x + 5] != B(x, y, 0); break;
        }
      }
    EXPECT_EQ(bad, 0);
  }
}

TEST(TwainTestSource, LengthUnknownInAdvanceIsKnownAfterTheLastStrip) {
  TScriptGuard script("page 20 50 gray 8 unknownlength caption=scan-1\n");
  TReadySource ready;
  TW_IMAGEINFO info;
  ASSERT_EQ(ready.client.ImageInfo(info), TWRC_SUCCESS);
  // A length of -1 means the height is not known before the transfer.
  EXPECT_EQ(info.ImageLength, -1);
  TW_UINT16 rc;
  int strips = 0;
  // A 160-byte buffer holds 8 rows of 20 bytes, so 50 rows take 7 strips (6 x 8 + 2).
  const TDecodedImage im = ready.client.Memory(rc, 20 * 8, &strips);
  ASSERT_EQ(rc, TWRC_XFERDONE);
  EXPECT_EQ(im.Height, 50);
  EXPECT_EQ(strips, 7);
  EXPECT_EQ(im.Rows[49 * im.RowBytes + 19], Grey(19, 49, 0));
  ASSERT_EQ(ready.client.ImageInfo(info), TWRC_SUCCESS);
  // Once the last strip is in, ImageInfo reports the real length.
  EXPECT_EQ(info.ImageLength, 50);
  TW_CAPABILITY cap;
  // The caption option sets CAP_CAPTION. The test frees the returned container itself after
  // reading it.
  ASSERT_EQ(ready.client.GetCap(CAP_CAPTION, MSG_GET, cap), TWRC_SUCCESS);
  TCapValue caption;
  ASSERT_TRUE(ReadContainer(cap.hContainer, cap.ConType, caption));
  TwainFree(cap.hContainer);
  EXPECT_EQ(caption.Text, "scan-1");
}

TEST(TwainTestSource, FeederSequenceCountsDownAndAsksToBeClosed) {
  TScriptGuard script("page 16 8 rgb 24\npage 16 8 gray 8\npage 16 8 bw 1\n");
  TReadySource ready;
  TTwainClient& client = ready.client;
  // With three pages, the pending count after each page is 2, 1, then 0.
  const TW_UINT16 wantCounts[] = {2, 1, 0};
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    TW_UINT16 rc;
    // Memory and native transfers are mixed page by page in one session.
    const TDecodedImage im = page == 1 ? client.Native(rc) : client.Memory(rc);
    ASSERT_EQ(rc, TWRC_XFERDONE);
    if (page == 0) {
      // Byte 15 is the first sample of pixel 5 in row 0, compared with the pattern's red.
      EXPECT_EQ(im.Rows[3 * 5], R(5, 0, 0));
    }
    if (page == 1) {
      // The page index 1 goes into the pattern, so this checks the second page and not a repeat of
      // the first.
      EXPECT_EQ(im.Palette[im.Rows[5]] & 0xff, Grey(5, 0, 1));
    }
    if (page == 2) {
      EXPECT_EQ(Bit(im, 5, 3), White(5, 3, 2));
    }
    // Starts at 99 so the check below shows that EndTransfer wrote the count.
    TW_UINT16 count = 99;
    ASSERT_EQ(client.EndTransfer(count), TWRC_SUCCESS);
    EXPECT_EQ(count, wantCounts[page]);
  }
  // After the last page the source asks to be closed.
  EXPECT_EQ(client.WaitEvent(), MSG_CLOSEDSREQ);
}

TEST(TwainTestSource, ScriptedAnswersReachTheApplication) {
  {
    SCOPED_TRACE("CHECKSTATUS on enabling still enables");
    // checkstatus on enableds makes enabling answer TWRC_CHECKSTATUS, yet the transfer event still
    // follows.
    TScriptGuard script("checkstatus enableds\npage 8 8 rgb 24\n");
    TTwainClient client;
    ASSERT_TRUE(client.OpenManager());
    ASSERT_TRUE(client.OpenSource(kTestSource));
    EXPECT_EQ(client.Enable(false), TWRC_CHECKSTATUS);
    EXPECT_EQ(client.WaitEvent(), MSG_XFERREADY);
  }
  {
    SCOPED_TRACE("a failure on the second page's memory transfer");
    // The failure applies only to the memory transfer of page 2, so the first page goes through
    // normally.
    TScriptGuard script("page 8 8 rgb 24\npage 8 8 rgb 24\nfail image imagememxfer get page 2\n");
    TReadySource ready;
    TW_UINT16 rc, count;
    ready.client.Memory(rc);
    ASSERT_EQ(rc, TWRC_XFERDONE);
    ASSERT_EQ(ready.client.EndTransfer(count), TWRC_SUCCESS);
    ASSERT_EQ(count, 1);
    ready.client.Memory(rc);
    EXPECT_EQ(rc, TWRC_FAILURE);
    EXPECT_EQ(ready.client.SourceCondition(), TWCC_BUMMER);
    EXPECT_EQ(ready.client.ResetTransfers(), TWRC_SUCCESS);  // still at state 6
  }
  {
    SCOPED_TRACE("close request after the first of three pages");
    // closedsreq after 1 ends the session after one page: pending drops to 0 even though two pages
    // are left.
    TScriptGuard script("closedsreq after 1\npage 8 8 rgb 24\npage 8 8 rgb 24\npage 8 8 rgb 24\n");
    TReadySource ready;
    TW_UINT16 rc, count;
    ready.client.Native(rc);
    ASSERT_EQ(ready.client.EndTransfer(count), TWRC_SUCCESS);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ready.client.WaitEvent(), MSG_CLOSEDSREQ);
  }
  {
    SCOPED_TRACE("pending count not known");
    TScriptGuard script("pending unknown\npage 8 8 rgb 24\npage 8 8 rgb 24\n");
    TReadySource ready;
    TW_UINT16 rc, count;
    ready.client.Native(rc);
    ASSERT_EQ(ready.client.EndTransfer(count), TWRC_SUCCESS);
    // 0xFFFF is the count reported when the script marks the pending count unknown.
    EXPECT_EQ(count, 0xFFFF);
  }
  {
    SCOPED_TRACE("a refused enabling");
    TScriptGuard script("fail control userinterface enableds\npage 8 8 rgb 24\n");
    TTwainClient client;
    ASSERT_TRUE(client.OpenManager());
    ASSERT_TRUE(client.OpenSource(kTestSource));
    // After a refused enable, the source stays in state 4, so image info is still out of sequence.
    EXPECT_EQ(client.Enable(false), TWRC_FAILURE);
    EXPECT_EQ(client.SourceCondition(), TWCC_BUMMER);
    TW_IMAGEINFO info;
    EXPECT_EQ(client.ImageInfo(info), TWRC_FAILURE);  // still state 4
    EXPECT_EQ(client.ManagerCondition(), TWCC_SEQERROR);
  }
}

TEST(TwainTestSource, VanillaSourceKeepsItsFlavourAndInvertsItsBits) {
  TScriptGuard script("flavor vanilla\npage 16 4 bw 1\n");
  TTwainClient client;
  ASSERT_TRUE(client.OpenManager());
  ASSERT_TRUE(client.OpenSource(kTestSource));
  // The vanilla source refuses chocolate with CHECKSTATUS and keeps vanilla as the current value.
  EXPECT_EQ(client.SetOneValue(ICAP_PIXELFLAVOR, TWTY_UINT16, TWPF_CHOCOLATE), TWRC_CHECKSTATUS);
  TW_CAPABILITY cap;
  ASSERT_EQ(client.GetCap(ICAP_PIXELFLAVOR, MSG_GETCURRENT, cap), TWRC_SUCCESS);
  TCapValue flavour;
  ASSERT_TRUE(ReadContainer(cap.hContainer, cap.ConType, flavour));
  TwainFree(cap.hContainer);
  EXPECT_EQ(flavour.Current, TWPF_VANILLA);
  ASSERT_EQ(client.Enable(false), TWRC_SUCCESS);
  ASSERT_EQ(client.WaitEvent(), MSG_XFERREADY);
  TW_UINT16 rc;
  const TDecodedImage im = client.Memory(rc);
  ASSERT_EQ(rc, TWRC_XFERDONE);
  // Vanilla flavour inverts the bits: each one is the opposite of the White pattern.
  for (int x = 0; x < 16; ++x) EXPECT_EQ(Bit(im, x, 1), !White(x, 1, 0)) << x;
}

TEST(TwainTestSource, CapabilitiesAnswerEachContainerKind) {
  // The script lines define one container per capability: a single value; a range of minimum,
  // maximum, step and current; an array; and none, which makes the capability unsupported.
  TScriptGuard script(
      "cap ICAP_XRESOLUTION onevalue fix32 -1\n"
      "cap ICAP_YRESOLUTION range fix32 50 1200 0.5 300\n"
      "cap ICAP_SUPPORTEDSIZES array uint16 1 2 5\n"
      "cap ICAP_XSCALING none\n"
      "page 8 8 rgb 24\n");
  TTwainClient client;
  ASSERT_TRUE(client.OpenManager());
  ASSERT_TRUE(client.OpenSource(kTestSource));
  struct TCase {
    TW_UINT16 cap;
    TW_UINT16 conType;
    double current;
    size_t values;
  };
  // Pixel type and units are not in the script, so they keep their defaults: enumerations of three
  // values with RGB and inches current.
  const TCase cases[] = {{ICAP_XRESOLUTION, TWON_ONEVALUE, -1, 0},
                         {ICAP_YRESOLUTION, TWON_RANGE, 300, 0},
                         {ICAP_SUPPORTEDSIZES, TWON_ARRAY, 0, 3},
                         {ICAP_PIXELTYPE, TWON_ENUMERATION, TWPT_RGB, 3},
                         {ICAP_UNITS, TWON_ENUMERATION, TWUN_INCHES, 3}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.cap);
    TW_CAPABILITY cap;
    ASSERT_EQ(client.GetCap(c.cap, MSG_GET, cap), TWRC_SUCCESS);
    EXPECT_EQ(cap.ConType, c.conType);
    TCapValue v;
    ASSERT_TRUE(ReadContainer(cap.hContainer, cap.ConType, v));
    TwainFree(cap.hContainer);
    EXPECT_EQ(v.Current, c.current);
    EXPECT_EQ(v.Values.size(), c.values);
    if (c.conType == TWON_RANGE) {
      EXPECT_EQ(v.Step, 0.5);
    }
  }
  TW_CAPABILITY cap;
  EXPECT_EQ(client.GetCap(ICAP_XSCALING, MSG_GET, cap), TWRC_FAILURE);
  EXPECT_EQ(client.SourceCondition(), TWCC_CAPUNSUPPORTED);
  // A value outside the range is refused; inside it is taken.
  EXPECT_EQ(client.SetOneValue(ICAP_YRESOLUTION, TWTY_FIX32, 2400), TWRC_FAILURE);
  EXPECT_EQ(client.SourceCondition(), TWCC_BADVALUE);
  EXPECT_EQ(client.SetOneValue(ICAP_YRESOLUTION, TWTY_FIX32, 150.5), TWRC_SUCCESS);
  ASSERT_EQ(client.GetCap(ICAP_YRESOLUTION, MSG_GETCURRENT, cap), TWRC_SUCCESS);
  TCapValue v;
  ASSERT_TRUE(ReadContainer(cap.hContainer, cap.ConType, v));
  TwainFree(cap.hContainer);
  EXPECT_EQ(v.Current, 150.5);
}

TEST(TwainTestSource, LogsEveryTripletItReceives) {
  const auto log = TwainTempDir() / "triplets.log";
  std::filesystem::remove(log);
  // The log line names the file where the source writes each triplet it receives.
  TScriptGuard script("log " + log.string() + "\npage 8 8 rgb 24\n");
  {
    TReadySource ready;
    ready.client.SetOneValue(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES);
  }
  const std::string text = ReadFile(log);
  EXPECT_NE(text.find("DG_CONTROL DAT_USERINTERFACE MSG_ENABLEDS"), std::string::npos);
  EXPECT_NE(text.find("DG_CONTROL DAT_EVENT MSG_PROCESSEVENT"), std::string::npos);
  // The set came after the transfer state: the manager refused it, so the source never saw it.
  EXPECT_EQ(text.find("MSG_SET ICAP_UNITS"), std::string::npos);
}

TEST(TwainSelectDialog, ListsTheSourcesAndAnswersTheChoiceOrTheCancel) {
  TTwainClient client;
  ASSERT_TRUE(client.OpenManager());
  const auto names = client.SourceNames();
  ASSERT_FALSE(names.empty());
  for (bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "accept" : "cancel");
    QStringList seen;
    int selectedRow = -1;
    // A zero-delay timer, so this runs from the event loop once MSG_USERSELECT shows the dialog.
    // It records the listed names, selects the last row and presses OK or Cancel.
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        // The dialog is found among the visible top-level widgets by its object name.
        if (w->objectName() != "SelectSourceDialog" || !w->isVisible()) continue;
        auto* list = w->findChild<QListWidget*>("SourceList");
        for (int i = 0; list && i < list->count(); ++i) seen << list->item(i)->text();
        if (list) {
          list->setCurrentRow(list->count() - 1);
          selectedRow = list->currentRow();
        }
        w->findChild<QPushButton*>(accept ? "OkButton" : "CancelButton")->click();
      }
    });
    TW_IDENTITY id{};
    const TW_UINT16 rc = client.Manager(DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &id);
    // The dialog must list exactly the manager's sources, in the same order.
    ASSERT_EQ(seen.size(), static_cast<int>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(seen[static_cast<int>(i)].toStdString(), names[i]);
    if (accept) {
      EXPECT_EQ(rc, TWRC_SUCCESS);
      // On accept, the returned identity names the selected row, which is the last source.
      EXPECT_EQ(TwainText(id.ProductName), names[static_cast<size_t>(selectedRow)]);
    } else {
      EXPECT_EQ(rc, TWRC_CANCEL);
      // On cancel the identity stays empty.
      EXPECT_EQ(TwainText(id.ProductName), "");
    }
  }
}
