// One 300 dpi A4 colour page from SANE's test backend: through our manager and SANE bridge by
// memory transfer into an image buffer (goal: within 1.2x of scanimage), and the whole
// acquisition of the I/O component into its image (goal: within 1.3x), against scanimage
// writing the same page to a file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "acquire/io_acquire.h"
#include "acquire/twain_params.h"
#include "image/ie_bitmap.h"
#include "io/image_io.h"
#include "tests/twain/twain_client.h"
#include "twain/protocol/capability.h"
#include "twain/protocol/identity.h"
#include "twain/protocol/twain_memory.h"

namespace {

// Builds a SANE configuration once per process that enables only the test backend with one
// colour-pattern device, and points SANE_CONFIG_DIR at it; every benchmark here calls it first, so
// the variable is set before the manager, the I/O component or a scanimage child reads the
// configuration.
const std::filesystem::path& SaneConfig() {
  static const std::filesystem::path dir = [] {
    const auto d = std::filesystem::temp_directory_path() / "zx_bench_twain_sane";
    std::filesystem::create_directories(d);
    std::ofstream(d / "dll.conf") << "test\n";
    std::ofstream(d / "test.conf") << "number_of_devices 1\ntest-picture \"Color pattern\"\n"
                                      "geometry_min 0.0\ngeometry_max 300.0\ngeometry_quant 1.0\n";
    setenv("SANE_CONFIG_DIR", d.c_str(), 1);
    return d;
  }();
  return dir;
}

// A4 in inches: 210 / 25.4 = 8.27 and 297 / 25.4 = 11.69, which at 300 dpi is about 2480 by 3508
// pixels.
constexpr double kA4Width = 210 / 25.4;  // inches
constexpr double kA4Height = 297 / 25.4;

void BM_BridgeMemoryTransferA4(benchmark::State& state) {
  SaneConfig();
  TTwainClient client;
  if (!client.OpenManager()) return state.SkipWithError("manager did not open");
  std::string name;
  TW_IDENTITY id{};
  // Walks every source identity; if more than one has the SANE family, the last one found is
  // opened.
  for (TW_UINT16 rc = client.Manager(DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id); rc == TWRC_SUCCESS;
       rc = client.Manager(DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id))
    if (TwainText(id.ProductFamily) == "SANE") name = TwainText(id.ProductName);
  if (name.empty() || !client.OpenSource(name)) return state.SkipWithError("no SANE test device");
  client.SetOneValue(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB);
  client.SetOneValue(ICAP_XRESOLUTION, TWTY_FIX32, 300);
  // Left and top stay zero from the value initialisation, so the frame runs from the corner to
  // A4's width and height.
  TW_IMAGELAYOUT layout{};
  layout.Frame.Right = DoubleToFix32(kA4Width);
  layout.Frame.Bottom = DoubleToFix32(kA4Height);
  client.Source(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
  std::vector<uint8_t> image;
  int64_t bytes = 0;
  for (auto _ : state) {
    if (client.Enable(false) != TWRC_SUCCESS || client.WaitEvent() != MSG_XFERREADY)
      return state.SkipWithError("no page");
    TW_IMAGEINFO info;
    client.ImageInfo(info);
    TW_SETUPMEMXFER setup{};
    client.Source(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
    // Three bytes per pixel, matching the RGB pixel type set above; a 2480-pixel row gives 7440
    // bytes.
    const size_t rowBytes = static_cast<size_t>(info.ImageWidth) * 3;
    image.resize(rowBytes * static_cast<size_t>(info.ImageLength));
    // One buffer of the source's preferred size is reused for every strip and freed once the page
    // ends.
    TW_HANDLE buffer = TwainAlloc(setup.Preferred);
    TW_UINT16 rc;
    do {
      TW_IMAGEMEMXFER xfer{};
      xfer.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_HANDLE, setup.Preferred, buffer};
      rc = client.Source(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
      const auto* strip = static_cast<const uint8_t*>(TwainLock(buffer));
      // Copies only rowBytes of each row, so any padding in BytesPerRow is dropped; rows land at
      // the strip's YOffset, and nothing is copied from a failed call.
      for (TW_UINT32 r = 0; r < xfer.Rows && rc != TWRC_FAILURE; ++r)
        std::copy_n(strip + r * xfer.BytesPerRow, rowBytes, image.data() + (xfer.YOffset + r) * rowBytes);
      TwainUnlock(buffer);
    } while (rc == TWRC_SUCCESS);
    TwainFree(buffer);
    // The loop ends on any code but success; only a completed transfer counts as a page.
    if (rc != TWRC_XFERDONE) return state.SkipWithError("transfer failed");
    TW_UINT16 count;
    client.EndTransfer(count);
    client.WaitEvent(1000);  // the close request after the page
    client.Disable();
    // Summed over iterations so that SetBytesProcessed reports the page throughput.
    bytes += static_cast<int64_t>(image.size());
    benchmark::DoNotOptimize(image.data());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_BridgeMemoryTransferA4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IoAcquireA4(benchmark::State& state) {
  SaneConfig();
  ZIzaraRuDO io;
  TIETWainParams& params = TWainParams(io);
  // Skips rather than fails when that source name cannot be selected.
  if (!params.SelectSourceByName("Noname")) return state.SkipWithError("no SANE test device");
  params.SetShowSourceUI(false);
  params.PixelType().SetCurrentValue(TWPT_RGB);
  params.XResolution().SetCurrentValue(300);
  params.YResolution().SetCurrentValue(300);
  params.SetUseAcquireFrame(true);
  // Edges 2 and 3 take the A4 width and height in inches.
  params.SetAcquireFrameEdge(2, kA4Width);
  params.SetAcquireFrameEdge(3, kA4Height);
  for (auto _ : state)
    if (!Acquire(io)) return state.SkipWithError("no page");
  // Records the size of the last acquired image, to check it against the bridge's page.
  state.counters["width"] = io.IEBitmap()->Width();
  state.counters["height"] = io.IEBitmap()->Height();
}
BENCHMARK(BM_IoAcquireA4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScanimageA4ToFile(benchmark::State& state) {
  const auto out = SaneConfig() / "page.pnm";
  // The child inherits SANE_CONFIG_DIR, so it scans the same test device; -x and -y are in
  // millimetres.
  const std::string command = "scanimage -d test:0 --mode Color --depth 8 --resolution 300 -x 210 -y 297 "
                              "--format=pnm -o " + out.string() + " 2>/dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) return state.SkipWithError("scanimage failed");
  // Uses the size of the last output file, PNM header included, for every iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(out)));
}
BENCHMARK(BM_ScanimageA4ToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
