// DoPreviews on the I/O component: the event first, nothing without the installed form, the
// format set, and the form's result.
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include "dialogs/save_previews_run.h"
#include "tests/dialogs_save/save_fixture.h"

namespace {

// The test image is copied into io's bitmap. TearDown removes the runner so each test starts
// without the form.
struct DoPreviews : SaveForm {
  void SetUp() override {
    SaveForm::SetUp();
    io.IEBitmap()->Assign(&image);
  }
  void TearDown() override { IESetPreviewsRunner(nullptr); }
};

TEST_F(DoPreviews, FalseAndUntouchedWithoutTheForm) {
  IESetPreviewsRunner(nullptr);
  io.IEBitmap()->SetPixelFormat(ibf8Gray);
  // With no runner, the answer is false and the pixel format is left as 8-bit grey.
  EXPECT_FALSE(io.DoPreviews(1));
  EXPECT_EQ(io.IEBitmap()->PixelFormat(), ibf8Gray);
}

TEST_F(DoPreviews, HandledEventAnswersTrueWithoutTheForm) {
  IEInstallSavePreviews();
  bool shown = false;
  io.OnIOPreview = [&](void*, void*) { shown = true; };
  void* sender = nullptr;
  // Setting handled makes DoPreviews answer true without the form, so OnIOPreview never fires.
  io.OnDoPreviews = [&](void* s, bool& handled) {
    sender = s;
    handled = true;
  };
  EXPECT_TRUE(io.DoPreviews(1));
  EXPECT_EQ(sender, &io);
  EXPECT_FALSE(shown);
}

TEST_F(DoPreviews, NothingToShowForAMetafile) {
  IEInstallSavePreviews();
  // WMF leaves the format set with nothing to show: the answer is false and no form appears.
  io.Params().FileType = ftWMF;
  bool shown = false;
  io.OnIOPreview = [&](void*, void*) { shown = true; };
  EXPECT_FALSE(io.DoPreviews(2));
  EXPECT_FALSE(shown);
}

// Runs act on the form from inside its modal loop; whatever act leaves open is cancelled.
void WhileShown(ZIzaraRuDO& io, std::function<void(TfIOPreviews&)> act) {
  // OnIOPreview hands over the form as void*. act is queued so it runs once the form's modal loop
  // processes events.
  io.OnIOPreview = [act](void* sender, void* preview) {
    EXPECT_NE(sender, nullptr);
    auto* form = static_cast<TfIOPreviews*>(preview);
    // With the form as the timer's context, Qt drops the queued call if the form is destroyed
    // before it fires.
    QTimer::singleShot(0, form, [form, act] {
      act(*form);
      if (form->isVisible()) form->reject();
    });
  };
}

TEST_F(DoPreviews, OkWritesTheParametersAndAnswersTrue) {
  IEInstallSavePreviews();
  io.Params().FileType = ftPCX;
  // Setting the ioppApplyButton bit is what makes Button4 visible.
  io.SetPreviewsParams(1 << ioppApplyButton);
  bool applyVisible = false;
  WhileShown(io, [&](TfIOPreviews& f) {
    applyVisible = f.findChild<QPushButton*>("Button4")->isVisible();
    // Index 0 of ComboBox12 chooses uncompressed PCX. Button1 (OK) writes it into io's parameters.
    f.findChild<QComboBox*>("ComboBox12")->setCurrentIndex(0);
    f.findChild<QPushButton*>("Button1")->click();
  });
  EXPECT_TRUE(io.DoPreviews(2));
  EXPECT_TRUE(applyVisible);
  EXPECT_EQ(io.Params().PcxCompression, ioPcxUncompressed);
}

TEST_F(DoPreviews, CancelAnswersFalseAndConvertsTheImage) {
  IEInstallSavePreviews();
  io.Params().FileType = ftPCX;
  io.IEBitmap()->SetPixelFormat(ibf8Gray);
  WhileShown(io, [&](TfIOPreviews& f) {
    f.findChild<QComboBox*>("ComboBox12")->setCurrentIndex(0);
    f.findChild<QPushButton*>("Button2")->click();
  });
  EXPECT_FALSE(io.DoPreviews(2));
  // After Cancel (Button2), the edit is not written back, so the compression stays RLE.
  EXPECT_EQ(io.Params().PcxCompression, ioPcxRLE);
  // The form works on a 24-bit picture.
  EXPECT_EQ(io.IEBitmap()->PixelFormat(), ibf24RGB);
}

TEST_F(DoPreviews, FalseWithoutAnImage) {
  IEInstallSavePreviews();
  // With the image freed, DoPreviews answers false without showing the form.
  io.IEBitmap()->FreeImage();
  bool shown = false;
  io.OnIOPreview = [&](void*, void*) { shown = true; };
  EXPECT_FALSE(io.DoPreviews(1));
  EXPECT_FALSE(shown);
}

}  // namespace
