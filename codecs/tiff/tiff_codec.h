// TIFF reading (one page per read, chosen by index), page counting, the EXIF block of JPEG
// files, and writing one page.
#pragma once
#include <cstdint>

class TStream;
class TIEBitmap;
class TIOParamsVals;
class TIEAlphaSlot;
struct TProgressRec;

// Reads page params->TiffPageIndex from the stream position into an ibf1Bit or ibf24RGB
// bitmap. baseAtPosition: offsets count from the entry position (else from 0). alpha may be
// null. With params null nothing is loaded and only the pages are counted. pageCount gets the
// pages found. Failures set the aborting flag through progress.
void ReadTIFF(TIEBitmap& bitmap, TStream& stream, int& pageCount, bool noAlpha, bool baseAtPosition,
              TIEAlphaSlot* alpha, bool paramsOnly, TProgressRec& progress, TIOParamsVals* params);

// Pages in the TIFF at the stream position.
int CountTIFFPages(TStream& stream);

// Fills the EXIF group from a JPEG APP1 payload ("Exif\0\0" then a TIFF structure); answers
// whether it was one.
bool ReadExifBlock(const uint8_t* data, int64_t length, TIOParamsVals& params);

// Writes one page as a single strip: a new file at the stream position, or (insert) a page
// put into the little-endian TIFF that the stream holds, before page params.TiffPageIndex.
// Answers the pages in the file afterwards, 0 when nothing was written.
int WriteTIFF(TStream& stream, bool insert, TIEBitmap& bitmap, TProgressRec& progress, TIOParamsVals& params);
