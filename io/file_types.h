// File type ordinals shared by the parameters, the I/O component, the registry and the dialogs.
#pragma once
#include <cstdint>

// Values above ftJ2K belong to formats registered at run time.
enum TIEFileType : int32_t {
  ftUnknown,
  ftTIFF,
  ftGIF,
  ftJPEG,
  ftPCX,
  ftBMP,
  ftICO,
  ftCUR,
  ftPNG,
  ftWMF,
  ftEMF,
  ftTGA,
  ftPXM,
  ftJP2,
  ftJ2K
};
