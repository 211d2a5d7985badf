/*
 * Runs one worker thread that takes page requests from a mutex-guarded queue. For each request it
 * starts a SANE frame, maps the frame's parameters to a page format and streams the rows into a
 * TPageBuffer. Each request's callback is called once: by ReadPage when the page starts or fails
 * to start, or by Drop for requests taken off the queue. Cancel and the destructor empty the queue
 * under the lock, call sane_cancel to end the frame being read, and answer the dropped requests
 * after releasing the lock.
 */
#include "twain/sane/sane_reader.h"

#include <cstring>
#include <vector>

bool PageFormatFromSane(const SANE_Parameters& p, TPageFormat& f) {
  // A frame with no pixels or no bytes per line is refused.
  if (p.pixels_per_line <= 0 || p.bytes_per_line <= 0) return false;
  f.Width = p.pixels_per_line;
  // A negative line count means SANE does not know the height yet; the format stores -1.
  f.Height = p.lines >= 0 ? p.lines : -1;
  if (p.format == SANE_FRAME_GRAY && p.depth == 1) {
    f.PixelType = TWPT_BW;
    f.SamplesPerPixel = 1;
  } else if (p.format == SANE_FRAME_GRAY && (p.depth == 8 || p.depth == 16)) {
    f.PixelType = TWPT_GRAY;
    f.SamplesPerPixel = 1;
  } else if (p.format == SANE_FRAME_RGB && (p.depth == 8 || p.depth == 16)) {
    f.PixelType = TWPT_RGB;
    f.SamplesPerPixel = 3;
  } else {
    return false;
  }
  f.BitsPerSample = p.depth;
  // For example, 8-bit RGB gives 24 bits per pixel.
  f.BitsPerPixel = p.depth * f.SamplesPerPixel;
  // A line SANE sends must hold the pixels it claims.
  return static_cast<size_t>(p.bytes_per_line) >= f.RowBytes();
}

// worker_ is the last member declared, so every other member is constructed before Run starts.
TSaneReader::TSaneReader(SANE_Handle handle) : handle_(handle), worker_([this] { Run(); }) {}

TSaneReader::~TSaneReader() {
  std::deque<TRequest> dropped;
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
    // Pending requests are taken under the lock but answered only after the worker has joined.
    dropped.swap(requests_);
  }
  // Interrupts a read in progress, so ReadPage ends and the worker can see stop_.
  sane_cancel(handle_);
  wake_.notify_all();
  worker_.join();
  Drop(std::move(dropped));
}

void TSaneReader::Drop(std::deque<TRequest> dropped) {
  for (const TRequest& r : dropped) r.Started(nullptr, SANE_STATUS_CANCELLED);
}

void TSaneReader::Request(const TPageFormat& base, TStarted started) {
  std::lock_guard<std::mutex> guard(lock_);
  requests_.push_back(TRequest{base, std::move(started)});
  wake_.notify_all();
}

void TSaneReader::Cancel() {
  std::deque<TRequest> dropped;
  {
    std::lock_guard<std::mutex> guard(lock_);
    dropped.swap(requests_);
  }
  sane_cancel(handle_);
  Drop(std::move(dropped));
}

void TSaneReader::Run() {
  for (;;) {
    TRequest request;
    {
      std::unique_lock<std::mutex> lock(lock_);
      // Stopping wins over pending requests; any left in the queue are answered by the destructor.
      wake_.wait(lock, [this] { return stop_ || !requests_.empty(); });
      if (stop_) return;
      request = std::move(requests_.front());
      requests_.pop_front();
    }
    // Reads outside the lock, so Request and Cancel can run while a page is being read.
    ReadPage(request);
  }
}

void TSaneReader::ReadPage(const TRequest& request) {
  SANE_Status status = sane_start(handle_);
  SANE_Parameters params{};
  TPageFormat format = request.Base;
  if (status == SANE_STATUS_GOOD) status = sane_get_parameters(handle_, &params);
  // A frame that PageFormatFromSane cannot map counts as unsupported.
  if (status == SANE_STATUS_GOOD && !PageFormatFromSane(params, format)) status = SANE_STATUS_UNSUPPORTED;
  if (status != SANE_STATUS_GOOD) {
    sane_cancel(handle_);
    request.Started(nullptr, status);
    return;
  }
  auto page = std::make_shared<TPageBuffer>(format);
  // Space for a known height is reserved up front; a page of unknown height grows as rows arrive.
  if (format.Height > 0 && !page->Reserve(static_cast<size_t>(format.Height))) {
    sane_cancel(handle_);
    request.Started(nullptr, SANE_STATUS_NO_MEM);
    return;
  }
  // The page is handed over before any rows are read; the consumer then waits on the rows this
  // loop appends.
  request.Started(page, SANE_STATUS_GOOD);

  // SANE's lines may carry padding beyond the pixels; lineart sets a bit for black where the
  // page keeps a set bit for white.
  const size_t line = static_cast<size_t>(params.bytes_per_line);
  const size_t rowBytes = format.RowBytes();
  const bool invert = format.BitsPerPixel == 1;
  // Each chunk holds about 256 KiB of whole lines, and at least one line; 3000-byte lines give 87
  // lines per chunk.
  const size_t linesPerChunk = std::max<size_t>(1, (256 * 1024) / line);
  std::vector<uint8_t> chunk(linesPerChunk * line);
  std::vector<uint8_t> rows(linesPerChunk * rowBytes);
  size_t have = 0;
  for (;;) {
    SANE_Int got = 0;
    status = sane_read(handle_, chunk.data() + have, static_cast<SANE_Int>(chunk.size() - have), &got);
    if (status != SANE_STATUS_GOOD) break;
    // A negative byte count is treated as zero.
    have += static_cast<size_t>(std::max<SANE_Int>(got, 0));
    const size_t whole = have / line;
    // A partial line stays in the chunk until later reads complete it.
    if (whole == 0) continue;
    // Rows are appended directly only when they need neither padding removed nor inverting.
    if (line == rowBytes && !invert) {
      page->AppendRows(chunk.data(), whole);
    } else {
      for (size_t r = 0; r < whole; ++r) {
        uint8_t* dst = rows.data() + r * rowBytes;
        std::memcpy(dst, chunk.data() + r * line, rowBytes);
        if (invert)
          for (size_t i = 0; i < rowBytes; ++i) dst[i] = static_cast<uint8_t>(~dst[i]);
      }
      page->AppendRows(rows.data(), whole);
    }
    have -= whole * line;
    // The bytes of the incomplete line move to the front, and the next read appends after them.
    std::memmove(chunk.data(), chunk.data() + whole * line, have);
  }
  // EOF means the frame completed; a cancelled read fails the page with TWRC_CANCEL, and any other
  // status fails it with TWRC_FAILURE.
  if (status == SANE_STATUS_EOF)
    page->Finish();
  else
    page->Fail(status == SANE_STATUS_CANCELLED ? TWRC_CANCEL : TWRC_FAILURE);
}
