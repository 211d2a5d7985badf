// Attaching the I/O component to views, TImages, toolkit bitmaps and stand-alone bitmaps;
// alpha hand-over; background operations.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/image_io.h"
#include "platform/bitmap.h"
#include "platform/component.h"
#include "platform/stream.h"
#include "tests/common/test_util.h"
#include "tests/io/fixture_codec.h"
#include "viewbase/ie_view.h"

namespace {

// The smallest real view: a 24-bit display bitmap and an optional alpha mask.
class TestView : public TIEView {
 public:
  // A 1 x 1 24-bit bitmap at 96 DPI until a load resizes it.
  TestView() {
    bitmap_.SetPixelFormat(pf24bit);
    bitmap_.SetSize(1, 1);
    dpix_ = dpiy_ = 96;
  }
  TBitmap* GetBitmap() override { return &bitmap_; }
  // Creates a fully opaque mask of the bitmap's current size on the first call, so calling it
  // makes HasAlphaChannel true.
  TIEMask* AlphaChannel() override {
    if (!alpha_) {
      alpha_ = std::make_unique<TIEMask>();
      alpha_->AllocateBits(bitmap_.Width(), bitmap_.Height(), 8);
      alpha_->Fill(255);
    }
    return alpha_.get();
  }
  // Takes ownership of mask and frees any earlier one.
  void SetAlphaChannel(TIEMask* mask) override { alpha_.reset(mask); }
  bool HasAlphaChannel() override { return alpha_ != nullptr; }
  void RemoveAlphaChannel() override { alpha_.reset(); }
  void LockUpdate() override {}
  int UnlockUpdate() override { return 0; }
  int UnlockUpdateNoRefresh() override { return 0; }
  void Update() override { ++updates; }
  void ImageChanged() override { ++changes; }
  int updates = 0, changes = 0;

 private:
  TBitmap bitmap_;
  std::unique_ptr<TIEMask> alpha_;
};

// Returns the bytes in a memory stream rewound to the start.
TMemoryStream StreamOf(const std::string& bytes) {
  TMemoryStream ms;
  ms.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  ms.SetPosition(0);
  return ms;
}

}  // namespace

TEST(IOAttach, LoadIntoAViewWritesItsBitmapAndPassesDpi) {
  FixtureCodecScope fixture({ftBMP, ftPNG});
  const std::string dir = MakeTempDir("attach");
  WriteFile(dir + "/a.bmp", FixtureBytes(8, 6, 300, 200));
  TestView view;
  ZIzaraRuDO io;
  io.SetAttachedDovavOd(&view);
  io.LoadFromFile(dir + "/a.bmp");
  EXPECT_EQ(view.GetBitmap()->Width(), 8);
  // The fixture stores pixel (7, 5) as blue 7, green 5, red 12.
  EXPECT_EQ(view.GetBitmap()->PixelRGB(7, 5), RGBColor(12, 5, 7));
  EXPECT_EQ(view.DpiX(), 300);
  EXPECT_EQ(view.DpiY(), 200);
  // One load gives exactly one Update and one ImageChanged.
  EXPECT_EQ(view.updates, 1);
  EXPECT_EQ(view.changes, 1);
  // The BMP stream loader leaves the view's resolution alone; PNG's passes it.
  TMemoryStream ms = StreamOf(FixtureBytes(2, 2, 50, 60));
  io.LoadFromStreamBMP(ms);
  EXPECT_EQ(view.DpiX(), 300);
  ms.SetPosition(0);
  io.LoadFromStreamPNG(ms);
  EXPECT_EQ(view.DpiX(), 50);
}

TEST(IOAttach, SavingGreyFromAViewLeavesTheViewTwentyFourBit) {
  FixtureCodecScope fixture({ftBMP});
  TestView view;
  ZIzaraRuDO io;
  io.SetAttachedDovavOd(&view);
  // Allocating through IEBitmap writes through to the view's bitmap, as its 8-bit format shows.
  io.IEBitmap()->Allocate(3, 3, ibf8Gray);
  EXPECT_EQ(view.GetBitmap()->PixelFormat(), pf8bit);
  TMemoryStream ms;
  // Saving must leave the view's bitmap 24-bit again.
  io.SaveToStreamBMP(ms);
  EXPECT_EQ(view.GetBitmap()->PixelFormat(), pf24bit);
}

TEST(IOAttach, AlphaFromACodecGoesToTheViewOrTheStandAloneBitmap) {
  FixtureCodecScope fixture({ftPNG});
  {
    TestView view;
    ZIzaraRuDO io;
    io.SetAttachedDovavOd(&view);
    TMemoryStream ms = StreamOf(FixtureBytes(4, 3, 72, 72, true));
    io.LoadFromStreamPNG(ms);
    ASSERT_TRUE(view.HasAlphaChannel());
    // The fixture alpha at (3, 2) is 3 * 16 + 2 = 50; HasAlphaChannel is asserted first because
    // AlphaChannel itself would create a mask.
    EXPECT_EQ(view.AlphaChannel()->GetPixel(3, 2), (3 * 16 + 2));
    // The component exposes the view's own mask.
    EXPECT_EQ(io.AlphaMask(), view.AlphaChannel());
    // A following image without alpha removes the view's mask.
    TMemoryStream plain = StreamOf(FixtureBytes(4, 3));
    io.LoadFromStreamPNG(plain);
    EXPECT_FALSE(view.HasAlphaChannel());
  }
  {
    TIEBitmap standalone;
    ZIzaraRuDO io;
    io.SetAttachedIEBitmap(&standalone);
    TMemoryStream ms = StreamOf(FixtureBytes(4, 3, 72, 72, true));
    io.LoadFromStreamPNG(ms);
    ASSERT_TRUE(standalone.HasAlphaChannel());
    // ScanLine(1)[2] is pixel (2, 1): 2 * 16 + 1 = 33.
    EXPECT_EQ(standalone.AlphaChannel()->ScanLine(1)[2], 2 * 16 + 1);
    EXPECT_EQ(io.AlphaMask(), nullptr);  // the codec's mask is not kept without a view
  }
}

TEST(IOAttach, ViewDestructionClearsTheAttachment) {
  auto view = std::make_unique<TestView>();
  ZIzaraRuDO a, b;
  a.SetAttachedDovavOd(view.get());
  b.SetAttachedDovavOd(view.get());
  // Each attached component subscribes to the view.
  EXPECT_EQ(view->SubscriberCount(), 2);
  view.reset();
  EXPECT_EQ(a.AttachedDovavOd(), nullptr);
  EXPECT_EQ(b.AttachedDovavOd(), nullptr);
  // Update and Background must still work once the view is gone.
  a.Update();  // must not touch the destroyed view
  EXPECT_EQ(a.Background(), 0);
}

TEST(IOAttach, DetachingUnsubscribes) {
  TestView view;
  {
    ZIzaraRuDO io;
    io.SetAttachedDovavOd(&view);
    EXPECT_EQ(view.SubscriberCount(), 1);
    io.SetAttachedDovavOd(nullptr);
    EXPECT_EQ(view.SubscriberCount(), 0);
    // Attached again, so the destructor has a subscription to drop.
    io.SetAttachedDovavOd(&view);
  }
  EXPECT_EQ(view.SubscriberCount(), 0);  // the component's destructor unsubscribed
}

TEST(IOAttach, BackgroundFollowsTheView) {
  TestView view;
  view.SetBackground(clRed);
  ZIzaraRuDO io;
  io.SetBackground(clBlue);
  EXPECT_EQ(io.Background(), clBlue);
  io.SetAttachedDovavOd(&view);
  EXPECT_EQ(io.Background(), clRed);
  // While a view is attached, Background is read from the view.
  io.SetBackground(clGreen);  // no effect with a view
  EXPECT_EQ(io.Background(), clRed);
}

TEST(IOAttach, TImageAndToolkitBitmapTargets) {
  FixtureCodecScope fixture({ftBMP});
  auto image = std::make_unique<TImage>();
  ZIzaraRuDO io;
  io.SetAttachedTImage(image.get());
  TMemoryStream ms = StreamOf(FixtureBytes(5, 2));
  io.LoadFromStreamBMP(ms);
  EXPECT_EQ(image->Picture().Width(), 5);
  EXPECT_TRUE(image->Picture().Modified());
  EXPECT_EQ(io.Params().Width, 5);
  // Freeing the TImage clears both the TImage and the bitmap attachment.
  image.reset();  // free notification
  EXPECT_EQ(io.AttachedTImage(), nullptr);
  EXPECT_EQ(io.AttachedBitmap(), nullptr);

  TBitmap bmp;
  io.SetAttachedBitmap(&bmp);
  ms.SetPosition(0);
  io.LoadFromStreamBMP(ms);
  EXPECT_EQ(bmp.Width(), 5);
  // Pixel (4, 1) is blue 4, green 1, red 5.
  EXPECT_EQ(bmp.PixelRGB(4, 1), RGBColor(5, 1, 4));
}

TEST(IOAttach, AsyncLoadRunsOnAWorkerAndFinishesThere) {
  FixtureCodecScope fixture({ftTIFF});
  const std::string dir = MakeTempDir("async");
  WriteFile(dir + "/a.tif", FixtureBytes(20, 20));
  TIEBitmap target;
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::thread::id worker;
  {
    ZIzaraRuDO io;
    io.SetAttachedIEBitmap(&target);
    io.SetAsyncMode(true);
    // Runs on the worker: records its thread and wakes the waiting test thread.
    io.OnFinishWork = [&](void*) {
      std::lock_guard<std::mutex> lock(m);
      worker = std::this_thread::get_id();
      done = true;
      cv.notify_all();
    };
    // -1 means the load was started in the background and has not finished.
    EXPECT_EQ(io.LoadFromFileTIFF(dir + "/a.tif"), -1);
    std::unique_lock<std::mutex> lock(m);
    // Waits up to 20 s; m, cv and done are declared outside the scope, so they outlive the
    // component and its thread.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return done; }));
  }  // the destructor waits for the thread to leave its list
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_EQ(target.Width(), 20);
}

TEST(IOAttach, AsyncWithAViewStaysOnTheCallersThread) {
  FixtureCodecScope fixture({ftBMP});
  const std::string dir = MakeTempDir("async");
  TestView view;
  ZIzaraRuDO io;
  io.SetAttachedDovavOd(&view);
  io.SetAsyncMode(true);
  io.IEBitmap()->Allocate(2, 2, ibf24RGB);
  std::thread::id finisher;
  io.OnFinishWork = [&](void*) { finisher = std::this_thread::get_id(); };
  io.SaveToFile(dir + "/a.bmp");
  // With a view attached, the save and its finish callback ran on the calling thread before
  // SaveToFile returned.
  EXPECT_EQ(finisher, std::this_thread::get_id());
  EXPECT_EQ(::access((dir + "/a.bmp").c_str(), F_OK), 0);
}

TEST(IOAttach, DestructorWaitsForARunningBackgroundLoad) {
  FixtureCodecScope fixture({ftBMP});
  const std::string dir = MakeTempDir("async");
  WriteFile(dir + "/a.bmp", FixtureBytes(4, 4));
  TIEBitmap target;
  std::atomic<bool> finished{false};
  ReadsStarted = 0;
  // Makes the worker's Read wait until it is released.
  HoldReads = true;
  auto io = std::make_unique<ZIzaraRuDO>();
  io->SetAttachedIEBitmap(&target);
  io->SetAsyncMode(true);
  io->OnFinishWork = [&](void*) { finished = true; };
  io->LoadFromFileBMP(dir + "/a.bmp");
  while (ReadsStarted.load() == 0) std::this_thread::yield();
  EXPECT_EQ(io->RunningThreads(), 1);
  // Clears HoldReads after 50 ms from another thread, because the main thread stays blocked in the
  // destructor until then.
  std::thread releaser([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    HoldReads = false;
  });
  io.reset();  // blocks until the load has ended
  EXPECT_TRUE(finished.load());
  releaser.join();
  EXPECT_EQ(target.Width(), 4);
}

TEST(IOAttach, BackgroundExceptionBecomesAborting) {
  const std::string dir = MakeTempDir("async");
  TIEBitmap target;
  std::atomic<bool> finished{false};
  {
    ZIzaraRuDO io;
    io.SetAttachedIEBitmap(&target);
    io.SetAsyncMode(true);
    // Installed after io; being declared later, it is destroyed first, which is after the worker
    // has ended.
    FixtureCodecScope fixture({ftBMP});
    io.OnFinishWork = [&](void*) { finished = true; };
    io.LoadFromFileBMP(dir + "/missing.bmp");  // the open raises on the worker
    while (io.RunningThreads() > 0) std::this_thread::yield();
    EXPECT_TRUE(io.Aborting());
  }
  // The finish callback runs even for a failed background load.
  EXPECT_TRUE(finished.load());
}
