// The smallest real view for I/O tests: a 24-bit 1 by 1 display bitmap at a chosen
// resolution, no alpha channel, counting Update calls.
#pragma once
#include "platform/bitmap.h"
#include "viewbase/ie_view.h"

class TStubView : public TIEView {
 public:
  explicit TStubView(int dpi = 96) {
    bitmap_.SetPixelFormat(pf24bit);
    bitmap_.SetSize(1, 1);
    SetDpi(dpi, dpi);
  }
  TBitmap* GetBitmap() override { return &bitmap_; }
  TIEMask* AlphaChannel() override { return nullptr; }
  void SetAlphaChannel(TIEMask* mask) override { delete mask; }
  bool HasAlphaChannel() override { return false; }
  void RemoveAlphaChannel() override {}
  void LockUpdate() override {}
  int UnlockUpdate() override { return 0; }
  int UnlockUpdateNoRefresh() override { return 0; }
  void Update() override { ++updates; }
  void ImageChanged() override {}
  int updates = 0;

 private:
  TBitmap bitmap_;
};
