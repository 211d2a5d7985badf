// ZIzaraRuDO::ImportMetafile and loading metafiles by name: the size rules, the parameters,
// the view, the background and the installed player.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "codecs/metafile/metafile_install.h"
#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/image_io.h"
#include "platform/bitmap.h"
#include "platform/system_info.h"
#include "tests/codec_metafile/metafile_test_util.h"
#include "tests/common/stub_view.h"
#include "tests/common/test_util.h"
#include "viewbase/ie_view.h"

namespace {

// Each test changes process-wide state: SetUp saves the built-in WMF and EMF codecs, the metafile
// importer hook and the default DPI, then installs the metafile codec. TearDown restores every
// saved value, so later tests see the globals as they were.
class MetafileImport : public ::testing::Test {
 protected:
  void SetUp() override {
    // These are saved before IEInstallMetafileCodec replaces them; saving afterwards would make
    // TearDown restore the metafile codec instead of the earlier one.
    saved_wmf_ = IEBuiltinCodec(ftWMF);
    saved_emf_ = IEBuiltinCodec(ftEMF);
    saved_importer_ = IEMetafileImporter;
    saved_dpi_x_ = DefaultDpiX;
    saved_dpi_y_ = DefaultDpiY;
    // At 96 DPI the placeable headers written here at 96 units per inch map one unit onto one
    // pixel, which every expected size below depends on.
    DefaultDpiX = DefaultDpiY = 96;
    IEInstallMetafileCodec();
    dir_ = MakeTempDir("metafile");
  }
  void TearDown() override {
    IEInstallBuiltinCodec(ftWMF, saved_wmf_);
    IEInstallBuiltinCodec(ftEMF, saved_emf_);
    IEMetafileImporter = saved_importer_;
    DefaultDpiX = saved_dpi_x_;
    DefaultDpiY = saved_dpi_y_;
  }
  std::string Write(const std::string& name, const TBytes& bytes) {
    const std::string path = dir_ + "/" + name;
    // The temporary stream is closed and flushed at the end of this statement, so the file is
    // complete before its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // A 4000 x 1000 pixel WMF (units are pixels at 96 per inch) with a red left half.
  std::string Wide() {
    TWmfWriter w;
    // Slot 0 holds the red brush and slot 1 a style-5 pen; selecting both fills with no outline.
    // The rectangle covers 0..2000 of the 4000 units, the left half.
    w.Placeable(0, 0, 4000, 1000, 96).CreateBrush(0, kRedRef, 0).CreatePen(5, 0, 0).Select(0).Select(1);
    w.Rectangle(0, 0, 2000, 1000);
    return Write("wide.wmf", w.Bytes());
  }

 private:
  TIEBuiltinCodec saved_wmf_, saved_emf_;
  TIEBuiltinReader saved_importer_ = nullptr;
  int saved_dpi_x_ = 96, saved_dpi_y_ = 96;
  std::string dir_;
};

// A width or height of -1 asks for the side that keeps the picture's proportions. Every raster
// that succeeds comes out one pixel short of the requested size on each axis.
struct SizeCase {
  int width, height;
  int rasterW, rasterH;  // 0: the import fails
};

TEST_F(MetafileImport, SizeRules) {
  // For example, {3000, 10} caps the width at 2800 and scales the height to 10 * 2800 / 3000 = 9,
  // giving a raster of 2799 x 8. For {1, -1} the height is 1 * 1000 / 4000 = 0, so the import
  // fails.
  const SizeCase cases[] = {
      {-1, -1, 2799, 699},  // 2800 x 700 after the cap
      {400, -1, 399, 99},   // keeps the proportions
      {-1, 500, 1999, 499},
      {300, 200, 299, 199},  // both given: the picture is stretched
      {3000, 10, 2799, 8},   // capped: 10 * 2800 / 3000
      {10, 3000, 8, 2799},
      {1, -1, 0, 0},         // the height comes out as 0
      {-1, 1, 0, 0},         // 4 x 1: nothing left after the one-pixel reduction
  };
  const std::string path = Wide();
  for (const SizeCase& c : cases) {
    // A new object for each case, so an abort in one case cannot carry into the next.
    ZIzaraRuDO io;
    io.ImportMetafile(path, c.width, c.height);
    if (c.rasterW == 0) {
      EXPECT_TRUE(io.Aborting()) << c.width << "x" << c.height;
      continue;
    }
    ASSERT_FALSE(io.Aborting()) << c.width << "x" << c.height << ": " << io.AbortReason();
    EXPECT_EQ(io.IEBitmap()->Width(), c.rasterW) << c.width << "x" << c.height;
    EXPECT_EQ(io.IEBitmap()->Height(), c.rasterH) << c.width << "x" << c.height;
    EXPECT_EQ(io.Params().Width, c.rasterW);
    EXPECT_EQ(io.Params().Height, c.rasterH);
    // The red half ends in the middle of the played width, whatever the size.
    TIEBitmap& b = *io.IEBitmap();
    // The quarter-width probe lies in the red half. The three-quarter probe lies where nothing was
    // drawn, so it shows the fill colour.
    EXPECT_EQ(Rgb(b, c.rasterW / 4, c.rasterH / 2), kRed);
    EXPECT_EQ(Rgb(b, c.rasterW * 3 / 4, c.rasterH / 2), 0u) << "the default background is black";
  }
}

// A zero width or height returns at once: no abort, no OnFinishWork call, and the bitmap and
// parameters stay untouched.
TEST_F(MetafileImport, ZeroSizeDoesNothing) {
  const std::string path = Wide();
  for (auto [w, h] : {std::pair{0, 100}, {100, 0}, {0, 0}}) {
    ZIzaraRuDO io;
    // This earlier state is set up so that any change made by the import would show in the checks
    // below.
    io.IEBitmap()->Allocate(5, 7, ibf24RGB);
    io.Params().FileType = ftPNG;
    io.Params().Width = 5;
    bool finished = false;
    io.OnFinishWork = [&](void*) { finished = true; };
    io.ImportMetafile(path, w, h);
    EXPECT_FALSE(io.Aborting());
    EXPECT_FALSE(finished);
    EXPECT_EQ(io.IEBitmap()->Width(), 5);
    EXPECT_EQ(io.IEBitmap()->Height(), 7);
    EXPECT_EQ(io.Params().FileType, ftPNG);
    EXPECT_EQ(io.Params().Width, 5);
  }
}

TEST_F(MetafileImport, ParametersAndFileTypeFollowTheMetafile) {
  TWmfWriter wmf;
  wmf.Placeable(0, 0, 300, 200, 96);
  // 2540 hundredths of a millimetre is one inch, which is 96 pixels at 96 DPI.
  TEmfWriter emf(2540, 2540);  // 25.4 mm: 96 pixels at 96 DPI
  struct {
    std::string path;
    TIEFileType type;
  } files[] = {{Write("a.wmf", wmf.Bytes()), ftWMF}, {Write("a.emf", emf.Bytes()), ftEMF}};
  for (const auto& f : files) {
    ZIzaraRuDO io;
    // The colour map and the 1-bit sample size set here must be replaced by the import's 24-bit
    // RGB parameters and an empty colour map.
    io.Params().SetColorMap(std::vector<TIERGB>(4).data(), 4);
    io.Params().BitsPerSample = 1;
    io.ImportMetafile(f.path, 50, 40);
    ASSERT_FALSE(io.Aborting()) << io.AbortReason();
    EXPECT_EQ(io.Params().FileType, f.type);
    EXPECT_EQ(io.Params().BitsPerSample, 8);
    EXPECT_EQ(io.Params().SamplesPerPixel, 3);
    EXPECT_EQ(io.Params().DpiX, 96);
    EXPECT_EQ(io.Params().DpiY, 96);
    EXPECT_EQ(io.Params().ColorMapCount, 0);
    EXPECT_EQ(io.IEBitmap()->PixelFormat(), ibf24RGB);
    // The requested width of 50 gives 49 pixels.
    EXPECT_EQ(io.IEBitmap()->Width(), 49);
  }
}

// Without a requested size the natural size is used. The EMF frame of 2540 x 5080 is 1 x 2 inches,
// or 96 x 192 pixels, which gives a 95 x 191 raster.
TEST_F(MetafileImport, LoadFromFileUsesTheNaturalSize) {
  TWmfWriter wmf;
  wmf.Placeable(0, 0, 300, 200, 96);
  TWmfWriter plain;  // no placeable header: the first window is the picture
  plain.SetWindowOrg(0, 0).SetWindowExt(120, 80);
  TEmfWriter emf(2540, 5080);
  struct {
    std::string name;
    TBytes bytes;
    TIEFileType type;
    int w, h;
  } files[] = {{"p.wmf", wmf.Bytes(), ftWMF, 299, 199},
               {"PLAIN.WMF", plain.Bytes(), ftWMF, 119, 79},
               {"e.emf", emf.Bytes(), ftEMF, 95, 191}};
  for (const auto& f : files) {
    ZIzaraRuDO io;
    // These files draw nothing, so pixel (0, 0) shows only the component's background.
    io.SetBackground(RGBColor(0, 0, 255));
    const std::string path = Write(f.name, f.bytes);
    io.LoadFromFile(path);
    ASSERT_FALSE(io.Aborting()) << f.name << ": " << io.AbortReason();
    EXPECT_EQ(io.Params().FileType, f.type) << f.name;
    EXPECT_EQ(io.Params().FileName, path);
    EXPECT_EQ(io.IEBitmap()->Width(), f.w) << f.name;
    EXPECT_EQ(io.IEBitmap()->Height(), f.h) << f.name;
    EXPECT_EQ(Rgb(*io.IEBitmap(), 0, 0), kBlue) << "filled with the component's background";

    // A second object reads only the parameters; its width must match the width from a full load.
    ZIzaraRuDO params;
    params.ParamsFromFileFormat(path, f.type);
    EXPECT_FALSE(params.Aborting());
    EXPECT_EQ(params.Params().Width, f.w);
    EXPECT_EQ(params.Params().FileType, f.type);
  }
}

// Recognition by content: a placeable WMF, a plain WMF and an EMF under names that say
// nothing (or something else) are found by their headers.
TEST_F(MetafileImport, ContentNamesTheFormatWhateverTheName) {
  TWmfWriter placeable;
  placeable.Placeable(0, 0, 300, 200, 96);
  TWmfWriter plain;
  plain.SetWindowExt(120, 80);
  const struct {
    std::string name;
    TBytes bytes;
    TIEFileType type;
  } files[] = {{"a.dat", placeable.Bytes(), ftWMF}, {"b", plain.Bytes(), ftWMF}, {"c.png", TEmfWriter(2540, 2540).Bytes(), ftEMF}};
  for (const auto& f : files) {
    ZIzaraRuDO io;
    EXPECT_EQ(io.FindFileFormat(Write(f.name, f.bytes), false), f.type) << f.name;
  }
  // A file of other bytes is none of them.
  ZIzaraRuDO io;
  // Only ftWMF is excluded; the test asserts nothing about what else the detection returns.
  EXPECT_NE(io.FindFileFormat(Write("junk.wmf", TBytes(300, 0x41)), false), ftWMF);
}

// The view's background (green) is used in place of the component's own. A width of 200 gives 200
// x 50, a 199 x 49 raster, and x = 150 falls in the undrawn right half.
TEST_F(MetafileImport, TheAttachedViewGetsTheResolutionAndAnUpdate) {
  TStubView view(50);
  view.SetBackground(RGBColor(0, 255, 0));
  ZIzaraRuDO io;
  io.SetAttachedDovavOd(&view);
  io.ImportMetafile(Wide(), 200, -1);
  ASSERT_FALSE(io.Aborting()) << io.AbortReason();
  EXPECT_EQ(view.DpiX(), 96);
  EXPECT_GE(view.updates, 1);
  EXPECT_EQ(view.GetBitmap()->Width(), 199);
  EXPECT_EQ(view.GetBitmap()->Height(), 49);
  EXPECT_EQ(Rgb(*io.IEBitmap(), 150, 20), kGreen) << "the view's background";
}

TEST_F(MetafileImport, WithoutAPlayerTheImportAborts) {
  // With no importer the import aborts, yet OnFinishWork still fires, and the existing 3 x 3
  // bitmap is kept.
  IEMetafileImporter = nullptr;
  ZIzaraRuDO io;
  io.IEBitmap()->Allocate(3, 3, ibf24RGB);
  bool finished = false;
  io.OnFinishWork = [&](void*) { finished = true; };
  io.ImportMetafile(Wide(), -1, -1);
  EXPECT_TRUE(io.Aborting());
  EXPECT_TRUE(finished);
  EXPECT_EQ(io.IEBitmap()->Width(), 3);
}

TEST_F(MetafileImport, AMissingFileRaisesToTheCaller) {
  ZIzaraRuDO io;
  // A file that cannot be opened throws to the caller rather than setting Aborting.
  EXPECT_ANY_THROW(io.ImportMetafile("/nonexistent/x.wmf", -1, -1));
}

// In async mode the work runs on another thread. The flag is atomic because the worker writes it,
// and the loop below waits until no threads are running before anything is checked.
TEST_F(MetafileImport, RunsOnTheBackgroundThreadForAStandAloneBitmap) {
  TIEBitmap target;
  ZIzaraRuDO io;
  io.SetAttachedIEBitmap(&target);
  io.SetAsyncMode(true);
  std::atomic<bool> finished{false};
  std::thread::id worker;
  io.OnFinishWork = [&](void*) {
    worker = std::this_thread::get_id();
    finished = true;
  };
  io.ImportMetafile(Wide(), 400, -1);
  while (io.RunningThreads() > 0) std::this_thread::yield();
  ASSERT_TRUE(finished.load());
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_FALSE(io.Aborting());
  EXPECT_EQ(target.Width(), 399);
  EXPECT_EQ(target.Height(), 99);
}

}  // namespace
