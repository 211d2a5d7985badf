// The record players: each walks the records after the headers and plays them into the DC.
#pragma once
#include <cstddef>
#include <cstdint>

class TMetafileDC;
struct TMetafileFrame;
struct TProgressRec;

// Records whose size or counts run past their data end playback with Aborting set; what was
// drawn before stays. Unknown records are skipped.
void PlayWmf(const uint8_t* data, size_t size, const TMetafileFrame& frame, TMetafileDC& dc, TProgressRec& progress);
void PlayEmf(const uint8_t* data, size_t size, const TMetafileFrame& frame, TMetafileDC& dc, TProgressRec& progress);

// Reports progress by bytes played (0..100), only when the percentage changes.
class TPlayProgress {
 public:
  TPlayProgress(TProgressRec& rec, size_t total);
  void At(size_t offset);

 private:
  TProgressRec& rec_;
  size_t total_;
  int last_ = -1;
};
