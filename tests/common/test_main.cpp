// Test entry point: a QApplication on the offscreen platform so that fonts, palettes and
// widgets work without a display.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/system_info.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  InitDefaultDpi();
  return RUN_ALL_TESTS();
}
