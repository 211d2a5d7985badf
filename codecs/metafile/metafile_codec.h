// Windows metafiles (".wmf", placeable or plain) and enhanced metafiles (".emf"), played by our
// own record player onto a 24-bit raster.
#pragma once
#include <cstdint>

class TStream;
struct TIEReadArgs;

// The largest raster side a metafile is played onto.
constexpr int kMetafileMaxSide = 2800;

// Reads the metafile at the stream's position and plays it onto args.Bitmap. MetaWidth and
// MetaHeight choose the size (negative: from the metafile's proportions; 0: nothing is done);
// the raster is one pixel smaller than that size each way, filled with MetaBackground first.
// Params get the raster's size, 8 bits x 3 samples, the screen's DPI, no colour map and the
// file type EMF or WMF. With ParamsOnly only Params are filled. Bad input sets Aborting.
void ReadMetafile(TIEReadArgs& args);

// Answers whether the stream starts with a WMF (placeable or plain) or EMF header.
bool ProbeWMF(TStream& stream);
bool ProbeEMF(TStream& stream);

// The sizing of an import: the wanted size against the metafile's natural one. Answers false
// when a side comes out as 0; otherwise width and height hold the size the metafile is played
// at (the longer side at most kMetafileMaxSide).
bool MetafileImportSize(int naturalWidth, int naturalHeight, int& width, int& height);
