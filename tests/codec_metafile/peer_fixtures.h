// Metafiles written by an independent writer (libUEMF), one small file per record family,
// for comparing our player with independent renderers.
#pragma once
#include <string>
#include <vector>

#include "tests/codec_metafile/metafile_writer.h"

struct TPeerFixture {
  std::string Name;
  TBytes Bytes;
  bool Enhanced = true;
  bool Text = false;  // peers lay text out with other fonts: compared loosely
  // False where the peer is known to draw it wrongly (emf2svg shows hatches and pattern
  // brushes solid, an excluded clip rectangle as the only visible part, fills the hole of an
  // alternating polypolygon and copies every blit whatever its raster operation): shown on
  // the contact sheet, not compared; our own tests check those exactly.
  bool PeerFaithful = true;
};

// Each writes its files into dir (libUEMF writes files) and answers them read back.
std::vector<TPeerFixture> EmfPeerFixtures(const std::string& dir);
std::vector<TPeerFixture> WmfPeerFixtures(const std::string& dir);
// A chart-like EMF of about `records` records (bars, grid lines, labels) for benchmarks.
TBytes EmfChart(const std::string& dir, int records);
