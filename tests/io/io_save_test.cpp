// Saving through the I/O component: dispatch, in-place conversion, failures, IPTC.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "image/ie_bitmap.h"
#include "io/image_io.h"
#include "platform/errors.h"
#include "platform/stream.h"
#include "tests/common/test_util.h"
#include "tests/io/fixture_codec.h"

// The fixture installs writers for BMP and TGA only. The extension is matched without regard to
// case ("a.BMP"), and "vst" is one of the TGA extensions. Names whose extension has no writer here
// ("zzz", "ico", "png") and a name with no extension at all set Aborting and must not leave a file
// on disk.
TEST(IOSave, ExtensionChoosesTheSaverAndUnknownCreatesNoFile) {
  FixtureCodecScope fixture({ftBMP, ftTGA});
  const std::string dir = MakeTempDir("save");
  ZIzaraRuDO io;
  io.IEBitmap()->Allocate(3, 2, ibf24RGB);
  io.SaveToFile(dir + "/a.BMP");
  EXPECT_FALSE(io.Aborting());
  EXPECT_EQ(::access((dir + "/a.BMP").c_str(), F_OK), 0);
  io.SaveToFile(dir + "/b.vst");
  EXPECT_FALSE(io.Aborting());
  for (const char* name : {"/c.zzz", "/d.ico", "/e.png", "/noext"}) {
    io.SaveToFile(dir + name);
    EXPECT_TRUE(io.Aborting()) << name;
    EXPECT_NE(::access((dir + name).c_str(), F_OK), 0) << name;
  }
  // An empty file name only has to return without throwing. Aborting is not checked afterwards.
  io.SaveToFile("");  // nothing happens
}

// The saver converts the component's own bitmap from 8-bit grey to 24-bit RGB before writing it,
// so the caller's image is changed, not just the written copy.
TEST(IOSave, GreyImageIsConvertedInPlaceBeforeWriting) {
  FixtureCodecScope fixture({ftBMP});
  ZIzaraRuDO io;
  io.IEBitmap()->Allocate(4, 4, ibf8Gray);
  io.IEBitmap()->Fill(100);
  TMemoryStream ms;
  io.SaveToStreamFormat(ms, ftBMP);
  EXPECT_FALSE(io.Aborting());
  EXPECT_EQ(io.IEBitmap()->PixelFormat(), ibf24RGB);
  // The fixture's BMP output is taken as an 11-byte header followed by 3 bytes per pixel: 11 +
  // 4*4*3 = 59. So byte 11 is the first channel of the first pixel and carries the grey value 100.
  EXPECT_EQ(ms.Size(), 11 + 4 * 4 * 3);
  EXPECT_EQ(ms.Memory()[11], 100);
}

TEST(IOSave, ShortWritesAbort) {
  // A stream that takes only the first 20 bytes.
  class TinyStream : public TMemoryStream {
   public:
    int64_t Write(const void* b, int64_t n) override {
      // The room is 20 minus the current position, clamped at zero. Once 20 bytes are stored,
      // every later write stores nothing and returns 0, and the saver has to notice that short
      // count.
      const int64_t room = std::max<int64_t>(0, 20 - Position());
      return TMemoryStream::Write(b, std::min(n, room));
    }
  } tiny;
  FixtureCodecScope fixture({ftBMP});
  ZIzaraRuDO io;
  io.IEBitmap()->Allocate(10, 10, ibf24RGB);
  io.SaveToStreamBMP(tiny);
  EXPECT_TRUE(io.Aborting());
  // The first 20 bytes stay in the stream. The failure is reported through Aborting, not by an
  // exception.
  EXPECT_EQ(tiny.Size(), 20);
}

TEST(IOSave, CreateFailurePassesOutAfterFinishWork) {
  FixtureCodecScope fixture({ftBMP});
  ZIzaraRuDO io;
  int finished = 0;
  io.OnFinishWork = [&](void*) { ++finished; };
  io.IEBitmap()->Allocate(1, 1, ibf24RGB);
  // The directory does not exist, so the file cannot be created and EFCreateError leaves
  // SaveToFile. OnFinishWork must still have fired exactly once before that.
  EXPECT_THROW(io.SaveToFile("/nonexistent-zx-dir/a.bmp"), EFCreateError);
  EXPECT_EQ(finished, 1);
}

// The folder's entries, to show that no temporary is left behind.
std::vector<std::string> FolderEntries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    ::closedir(d);
  }
  // Sorting makes the result independent of readdir order. A folder that cannot be opened gives an
  // empty list.
  std::sort(names.begin(), names.end());
  return names;
}

std::string FileText(const std::string& path) {
  // Reads the whole file as raw bytes. A missing file gives an empty string, which the test below
  // uses to mean "no file".
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST(IOSave, AFailedSaveLeavesNoPartialFileAndKeepsTheOldOne) {
  // A writer that writes a few bytes and then fails, raises, or is cancelled by the user.
  enum { kAbort, kRaise, kCancel, kSucceed };
  // The variable is static because the Writer lambda has no captures; it can still read a static
  // local while the test switches modes.
  static int mode;
  TIEBuiltinCodec c;
  c.Writer = [](TIEWriteArgs& a) {
    a.Stream.WriteBuffer("partial", 7);
    if (mode == kAbort) SetAborting(a.Progress, "disk full");
    if (mode == kRaise) throw EWriteError("stream write error");
    // In kCancel mode, this progress report with 50 is what lets OnProgress set Aborting after the
    // writer has already produced output. In the other modes the handler does nothing.
    a.Progress.per = 1;
    ReportProgress(a.Progress, 50);
  };
  const TIEBuiltinCodec saved = IEBuiltinCodec(ftBMP);
  IEInstallBuiltinCodec(ftBMP, c);
  const std::string dir = MakeTempDir("save");
  ZIzaraRuDO io;
  io.IEBitmap()->Allocate(2, 2, ibf24RGB);
  io.OnProgress = [&io](void*, int per) {
    if (mode == kCancel && per == 50) io.SetAborting(true);
  };
  // Each failure mode runs twice, with and without an existing file. Without one, the folder must
  // stay empty. With one, "old contents" must survive unchanged. Either way, the writer's 7 bytes
  // never reach out.bmp and no other entry is left in the folder.
  for (const int m : {kAbort, kRaise, kCancel}) {
    mode = m;
    for (const bool existing : {false, true}) {
      const std::string path = dir + "/out.bmp";
      ::unlink(path.c_str());
      if (existing) WriteFile(path, "old contents");
      // Only the raising writer makes SaveToFile throw. The abort and cancel modes just leave
      // Aborting set.
      if (m == kRaise) {
        EXPECT_THROW(io.SaveToFile(path), EWriteError);
      } else {
        io.SaveToFile(path);
        EXPECT_TRUE(io.Aborting()) << m;
      }
      EXPECT_EQ(FolderEntries(dir), existing ? std::vector<std::string>{"out.bmp"} : std::vector<std::string>{}) << m;
      EXPECT_EQ(FileText(path), existing ? "old contents" : "") << m;
    }
  }
  // Success replaces the file and keeps its permissions.
  mode = kSucceed;
  const std::string path = dir + "/out.bmp";
  ::chmod(path.c_str(), 0640);
  io.SaveToFile(path);
  EXPECT_FALSE(io.Aborting());
  EXPECT_EQ(FileText(path), "partial");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"out.bmp"});
  IEInstallBuiltinCodec(ftBMP, saved);
}

TEST(IOSave, ChangedIptcBecomesTheAppThirteenMarker) {
  // These are static so the captureless Writer lambda can record what the saver handed it.
  static std::vector<uint8_t> seen;
  static int markers = 0;
  TIEBuiltinCodec c;
  c.Writer = [](TIEWriteArgs& a) {
    // The test name identifies 237 as the APP13 marker. The Writer reads the marker list the saver
    // passes in, not the component's own list.
    const int i = a.Params.JpegMarkers.IndexOf(237);
    markers = a.Params.JpegMarkers.Count();
    seen.assign(a.Params.JpegMarkers.MarkerData(i), a.Params.JpegMarkers.MarkerData(i) + a.Params.JpegMarkers.MarkerLength(i));
  };
  const TIEBuiltinCodec saved = IEBuiltinCodec(ftJPEG);
  IEInstallBuiltinCodec(ftJPEG, c);
  ZIzaraRuDO io;
  io.IEBitmap()->Allocate(1, 1, ibf24RGB);
  io.Params().JpegMarkers.AddMarker(224, "JFIF", 4);
  io.Params().JpegMarkers.AddMarker(237, "old", 3);
  io.Params().IPTC.AddItem(2, 5, 3, "abc");
  TMemoryStream ms;
  io.SaveToStreamJPEG(ms);
  // The list passed to the writer holds only the APP0 "JFIF" marker and a single APP13 marker. The
  // "old" APP13 data was replaced by the IPTC block, because the IPTC list was edited after it was
  // set.
  EXPECT_EQ(markers, 2);  // replaced, not added
  EXPECT_EQ(seen, io.Params().IPTC.WriteBlock());
  IEInstallBuiltinCodec(ftJPEG, saved);
}

TEST(IOSave, StreamHeaderLengthsAddUpToTheStream) {
  FixtureCodecScope fixture({ftTIFF, ftJPEG});
  ZIzaraRuDO io;
  io.SetStreamHeaders(true);
  io.IEBitmap()->Allocate(5, 5, ibf24RGB);
  TMemoryStream ms;
  io.SaveToStreamFormat(ms, ftTIFF);
  io.SaveToStreamFormat(ms, ftJPEG);
  const uint8_t* m = ms.Memory();
  // Each saved image is preceded by a 12-byte header whose bytes 8 and 9 hold the data length, low
  // byte first. Only 16 bits are read, which is enough for a 5x5 image.
  const int64_t first = m[8] | (m[9] << 8);
  // The second header starts right after the first image, at 12 + first. If first were 100, its
  // length bytes would be at 120 and 121. The total size is both lengths plus 24 bytes of headers.
  const int64_t second = m[12 + first + 8] | (m[12 + first + 9] << 8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m) + 12 + first, 4), "JFIF");
  EXPECT_EQ(first + second + 24, ms.Size());
}

TEST(IOSave, FinishWorkFiresExactlyOncePerOperation) {
  ZIzaraRuDO io;
  int finished = 0;
  io.OnFinishWork = [&](void*) { ++finished; };
  io.IEBitmap()->Allocate(2, 2, ibf24RGB);
  TMemoryStream ms;
  // A failed save, an aborted one included, still counts as one finished operation, and so does
  // the load that follows.
  io.SaveToStreamPNG(ms);  // no PNG writer installed in this test program
  EXPECT_TRUE(io.Aborting());
  EXPECT_EQ(finished, 1);
  io.LoadFromStreamPNG(ms);
  EXPECT_EQ(finished, 2);
  {
    FixtureCodecScope fixture({ftBMP});
    io.SaveToStreamBMP(ms);
    EXPECT_EQ(finished, 3);
    // Rewinds so the BMP load starts from the beginning of the stream.
    ms.SetPosition(0);
    io.LoadFromStreamBMP(ms);
    EXPECT_EQ(finished, 4);
  }
}
