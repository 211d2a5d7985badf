// A shown save-parameters form over a small colour image, and helpers to find its controls.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cstring>
#include <memory>

#include "dialogs/save_previews_form.h"
#include "image/ie_bitmap.h"
#include "io/image_io.h"
#include "io/io_params.h"
#include "tests/common/codecs_once.h"

// w by h, 24-bit: red ramps across, green down, blue a checker of 8-pixel cells.
inline void FillTestImage(TIEBitmap& b, int w, int h) {
  b.Allocate(w, h, ibf24RGB);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      row[3 * x] = static_cast<uint8_t>(((x / 8 + y / 8) & 1) ? 220 : 30);
      row[3 * x + 1] = static_cast<uint8_t>(y * 255 / (h - 1));
      row[3 * x + 2] = static_cast<uint8_t>(x * 255 / (w - 1));
    }
  }
}

template <typename T>
T* Child(QWidget& w, const char* name) {
  T* c = w.findChild<T*>(name);
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// Rows equal byte for byte over the visible pixels.
inline bool SamePixels(TIEBitmap& a, TIEBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
  const int bytes = a.PixelFormat() == ibf1Bit ? (a.Width() + 7) / 8 : a.Width() * 3;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), static_cast<size_t>(bytes)) != 0) return false;
  return true;
}

struct SaveForm : ::testing::Test {
  static constexpr int kW = 40, kH = 30;
  void SetUp() override {
    InstallCodecsOnce();
    FillTestImage(image, kW, kH);
  }
  // Shows the form for the set; the parameters edited are io's.
  void Show(int formats, bool simplified, TMsgLanguage language = msEnglish) {
    form = std::make_unique<TfIOPreviews>();
    form->SetParams(&io.Params());
    form->SetSource(image);
    form->SetFormats(PreviewFormatSet(formats, io.Params().FileType));
    form->SetSimplified(simplified);
    form->SetLanguage(language);
    form->show();
    QApplication::processEvents();
  }
  TIEBitmap image;
  ZIzaraRuDO io;
  std::unique_ptr<TfIOPreviews> form;
};
