// Acquisition through the I/O component, as the Import command drives it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "acquire/io_acquire.h"
#include "acquire/twain_params.h"
#include "image/ie_bitmap.h"
#include "io/image_io.h"
#include "io/io_params.h"
#include "tests/twain/twain_test_env.h"

namespace {

const std::string kSaneConfig = SaneTestConfigDir();

// Answers the source-selection dialog once it is up.
void AnswerSelection(bool accept) {
  QTimer::singleShot(0, [accept] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "SelectSourceDialog" && w->isVisible())
        w->findChild<QPushButton*>(accept ? "OkButton" : "CancelButton")->click();
  });
}

}  // namespace

TEST(IoAcquire, AcquirePutsThePageIntoTheComponentAndFinishesOnce) {
  TScriptGuard script("buffer 512\npage 30 20 rgb 24 dpi=150\n");
  ZIzaraRuDO io;
  int finished = 0;
  std::vector<int> progress;
  io.OnFinishWork = [&](void*) { ++finished; };
  io.OnProgress = [&](void*, int per) { progress.push_back(per); };
  ASSERT_TRUE(TWainParams(io).SelectSourceByName("Zentrix"));
  TWainParams(io).SetShowSourceUI(false);
  ASSERT_TRUE(Acquire(io));
  EXPECT_EQ(finished, 1);
  ASSERT_EQ(io.IEBitmap()->Width(), 30);
  EXPECT_EQ(io.IEBitmap()->Height(), 20);
  EXPECT_EQ(io.Params().DpiX, 150);
  EXPECT_EQ(io.IEBitmap()->ScanLine(5)[3 * 7 + 2], 7);  // red = x on the first page
  // Five rows a strip of 20: reported after each strip but the last, which ends the transfer.
  EXPECT_EQ(progress, (std::vector<int>{25, 50, 75}));
}

TEST(IoAcquire, SelectionAcceptedChoosesTheSourceAndCancelledSelectsTheFirst) {
  TScriptGuard script("page 8 8 rgb 24\n");
  ZIzaraRuDO io;
  TIETWainParams& params = TWainParams(io);
  params.EnsureSourceList();
  ASSERT_GE(params.SourceList().size(), 2u);
  // The manager preselects its default source; accepting it selects that one.
  AnswerSelection(true);
  EXPECT_TRUE(SelectAcquireSource(io));
  const std::string chosen = params.SourceName(params.SelectedSourceIndex());
  EXPECT_FALSE(chosen.empty());
  // Cancel: the name left in the zeroed identity is empty, which selects the first source.
  params.SetSelectedSourceIndex(1);
  AnswerSelection(false);
  EXPECT_FALSE(SelectAcquireSource(io));
  EXPECT_EQ(params.SelectedSourceIndex(), 0);
}

TEST(IoAcquire, ACancelledOrFailedAcquisitionLeavesThePicture) {
  TScriptGuard script("closedsreq after 0\npage 8 8 rgb 24\n");
  ZIzaraRuDO io;
  io.IEBitmap()->Allocate(4, 3, ibf24RGB);
  io.IEBitmap()->ScanLine(2)[0] = 55;
  ASSERT_TRUE(TWainParams(io).SelectSourceByName("Zentrix"));
  TWainParams(io).SetShowSourceUI(false);
  EXPECT_FALSE(Acquire(io));
  EXPECT_EQ(io.IEBitmap()->Width(), 4);
  EXPECT_EQ(io.IEBitmap()->ScanLine(2)[0], 55);
}
