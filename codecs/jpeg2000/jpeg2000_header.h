// Signatures and a bounded look at the code stream's image and tile size (SIZ) marker, taken
// before OpenJPEG sees the file: OpenJPEG allocates per tile and component while reading the
// main header and has no allocation limit, so this check is the fence.
#pragma once
#include <cstdint>
#include <vector>

class TStream;

struct TJ2kComponentGeometry {
  int Precision = 0;  // 1..38 as declared
  bool Signed = false;
  int Dx = 1;  // sub-sampling steps on the reference grid
  int Dy = 1;
};

struct TJ2kSizeHeader {
  uint32_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;  // image area on the reference grid
  uint32_t TileX0 = 0, TileY0 = 0, TileW = 0, TileH = 0;
  int64_t Tiles = 0;
  std::vector<TJ2kComponentGeometry> Components;
  int64_t MainHeaderEnd = 0;  // stream position just after the SIZ marker segment
  int64_t End = 0;            // end of the code stream's bytes
  // JP2 only: the enumerated colour space of the first colour box, -1 without one (or with
  // an ICC profile instead).
  int32_t EnumCS = -1;
  // CIELab (EnumCS 14): the colour box's range and offset of L, a and b, when it gives them.
  bool LabGiven = false;
  uint32_t LabRangeOffset[6] = {};
};

// Samples of one component along one axis: ceil(end / step) - ceil(start / step).
int64_t J2kComponentExtent(uint32_t start, uint32_t end, int step);

// Reads the SIZ marker of the code stream at the stream position (inside the jp2c box for a
// JP2 file, whose colour box is read on the way); answers null or the reason of the failure.
// The stream position is restored.
const char* ReadJ2kSizeHeader(TStream& stream, bool jp2, TJ2kSizeHeader& out);

// Null when OpenJPEG may read the main header (its per-tile state) from `available` input
// bytes, else the reason.
const char* CheckJ2kHeaderBudget(const TJ2kSizeHeader& h, int64_t available);
// Null when decoding the declared image is within the library's limits and what `available`
// input bytes can hold, else the reason.
const char* CheckJ2kDecodeBudget(const TJ2kSizeHeader& h, int64_t available);

// Walks the remaining main header and the tile-parts (by their declared lengths) without
// decoding: null when every tile has data inside the stream, else the reason. OpenJPEG fills
// missing tiles with zeros and accepts tile-parts cut short by the end of a file, so damaged
// and truncated files are caught here. Call with the stream at the file start (restored).
const char* CheckJ2kTileParts(TStream& stream, const TJ2kSizeHeader& h);
