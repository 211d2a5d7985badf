// Windows icons and cursors: one image of the file's directory per read, the AND mask turned
// into the alpha mask. Not written.
#pragma once

class TStream;
class TIEBitmap;
class TIEAlphaSlot;
class TIOParamsVals;
struct TProgressRec;

bool IsICO(TStream& stream);
bool IsCUR(TStream& stream);
// The image IcoImageIndex; an index outside the directory gives no image and no abort. A file
// that starts with "BM" is read by the installed BMP reader. PNG-compressed images are read by
// the installed PNG reader. alphaMask may be null when noAlpha.
void ReadICO(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, bool noAlpha, TIEAlphaSlot* alphaMask,
             TProgressRec& progress, bool paramsOnly);
// As ReadICO for CurImageIndex, with the hot spot into CurHotX and CurHotY.
void ReadCUR(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, bool noAlpha, TIEAlphaSlot* alphaMask,
             TProgressRec& progress, bool paramsOnly);
