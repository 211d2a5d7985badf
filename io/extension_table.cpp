/*
 * Maps a file name's extension to the built-in file type that loads or saves it, by plain string
 * comparison after lower-casing.
 */
#include "io/extension_table.h"

#include <cctype>

std::string IELowerExtension(const std::string& fileName) {
  const size_t slash = fileName.find_last_of('/');
  const size_t dot = fileName.find_last_of('.');
  // Only '/' counts as a separator: "a.dir/file" gives an empty extension, while "a/B.JPG" gives
  // ".jpg".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  std::string ext = fileName.substr(dot);
  // The cast to unsigned char keeps tolower defined for bytes above 127.
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return ext;
}

namespace {
bool IsTGA(const std::string& e) {
  return e == ".tga" || e == ".targa" || e == ".vda" || e == ".icb" || e == ".vst" || e == ".win" || e == ".pix";
}
}  // namespace

TIEFileType IELoaderForExtension(const std::string& fileName) {
  const std::string e = IELowerExtension(fileName);
  if (e == ".jpg" || e == ".jpeg" || e == ".jpe") return ftJPEG;
  if (e == ".jp2" || e == ".jpf" || e == ".jph") return ftJP2;
  if (e == ".j2k" || e == ".jpc" || e == ".j2c" || e == ".jhc") return ftJ2K;
  if (e == ".png") return ftPNG;
  if (e == ".tif" || e == ".tiff" || e == ".fax" || e == ".g3n" || e == ".g3f") return ftTIFF;
  if (e == ".pcx") return ftPCX;
  if (e == ".gif") return ftGIF;
  // Both metafile extensions answer ftWMF; ftEMF is never returned here.
  if (e == ".wmf" || e == ".emf") return ftWMF;
  if (e == ".bmp" || e == ".dib" || e == ".rle") return ftBMP;
  if (e == ".cur") return ftCUR;
  if (e == ".ico") return ftICO;
  if (IsTGA(e)) return ftTGA;
  if (e == ".pxm" || e == ".ppm" || e == ".pgm" || e == ".pbm" || e == ".pnm") return ftPXM;
  return ftUnknown;
}

TIEFileType IESaverForExtension(const std::string& fileName) {
  // Saving reuses the loading table and then drops the types it cannot write.
  const TIEFileType t = IELoaderForExtension(fileName);
  // Icons, cursors and metafiles are read only.
  return (t == ftICO || t == ftCUR || t == ftWMF) ? ftUnknown : t;
}
