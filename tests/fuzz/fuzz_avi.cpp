// Fuzz target: arbitrary bytes as a video file through FFmpeg into frames, at full size and
// reduced to a thumbnail cell, at most a few frames per input so each run stays fast.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "codecs/avi/avi_frames.h"
#include "image/ie_bitmap.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzLimitMemory();
  // FFmpeg opens files by name: the bytes go into an anonymous in-memory file.
  const int fd = memfd_create("fuzz_avi", 0);
  if (fd < 0) return 0;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  for (int fit : {0, 100}) {
    std::string reason;
    int frames = 0;
    IEReadAviFrames(
        path, [](const TIEAviStreamInfo&) { return true; },
        [&](int, TIEBitmap& b) {
          // Every delivered frame is whole: touching its last row must be safe.
          if (b.HasStorage()) (void)b.ScanLine(b.Height() - 1)[b.RowLen() - 1];
          return ++frames < 8;
        },
        reason, fit, fit);
  }
  close(fd);
  return 0;
}
