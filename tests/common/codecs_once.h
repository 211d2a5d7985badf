// Every codec of the build, installed once per test program as program start does.
#pragma once
#include "codecs/install_codecs.h"

inline void InstallCodecsOnce() {
  static const bool done = [] {
    IEInstallCodecs();
    return true;
  }();
  (void)done;
}
