// The hourglass over every window for one scope.
#pragma once
#include "platform/screen.h"

class THourglass {
 public:
  THourglass() : saved_(ScreenCursor()) { SetScreenCursor(crHourGlass); }
  ~THourglass() { SetScreenCursor(saved_); }
  THourglass(const THourglass&) = delete;
  THourglass& operator=(const THourglass&) = delete;

 private:
  TCursor saved_;
};
