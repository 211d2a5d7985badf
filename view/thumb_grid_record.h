// Internal to the thumbnail grid's files: one image record and the cell fit rule.
#pragma once
#include <memory>
#include <string>

#include "image/ie_fit.h"
#include "view/thumb_grid.h"

struct ROzozuZiVAror::TImageRecord {
  TIEVirtualImage* picture = nullptr;  // in the image store; null until loaded
  TIEVirtualImage* resized = nullptr;  // a 24-bit copy already scaled to the cell
  int left = 0, top = 0, row = 0, col = 0;
  TColor background = clBtnFace;
  std::string filename;
  int id = -1;
  int delay = 0;
  int origw = 0, origh = 0;  // the full size of the picture given to the store
  bool failed = false;       // a load was tried and failed: drawn empty, not retried
  std::unique_ptr<TIEMText> toptext, infotext, bottomtext;
};

// The size a pw x ph picture takes fitted into a cw x ch cell.
inline void IEThumbFit(int pw, int ph, int cw, int ch, int& w, int& h) { IEFitInto(pw, ph, cw, ch, w, h); }
