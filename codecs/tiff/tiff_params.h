// The parameters a page read fills: the TIFF and common groups and the EXIF group.
#pragma once

class TIFFDirectory;
class TIOParamsVals;
struct TIFFImageInfo;

void FillTiffParams(TIOParamsVals& p, const TIFFDirectory& page, const TIFFImageInfo& info);
// EXIF fields from the page and its Exif IFD (null when the page has none).
void FillExifParams(TIOParamsVals& p, const TIFFDirectory& page, const TIFFDirectory* exif, const TIFFImageInfo& info);
