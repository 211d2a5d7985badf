// The progress event every long operation reports through.
#pragma once
#include <functional>

// (Sender, per): per in 0..100. Called only when set.
using TIEProgressEvent = std::function<void(void* Sender, int per)>;
