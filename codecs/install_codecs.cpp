#include "codecs/install_codecs.h"

#include "codecs/bmp/bmp_install.h"
#include "codecs/gif/gif_install.h"
#include "codecs/jpeg/jpeg_install.h"
#include "codecs/jpeg2000/jpeg2000_install.h"
#include "codecs/metafile/metafile_install.h"
#include "codecs/pcx/pcx_install.h"
#include "codecs/png/png_install.h"
#include "codecs/pxm/pxm_install.h"
#include "codecs/tga/tga_install.h"
#include "codecs/tiff/tiff_install.h"
#include "io/format_registry.h"

// Each codec folder adds its installer here when it lands; formats without one end their
// loads and saves with Aborting set.
void IEInstallCodecs() {
  IEInstallBMPCodec();
  IEInstallJPEGCodec();
  IEInstallPNGCodec();
  IEInstallPCXCodec();
  IEInstallTGACodec();
  IEInstallPXMCodec();  // also ICO and CUR
  IEInstallJPEG2000Codec();
  IEInstallTIFFCodec();  // also the EXIF block reader of JPEG loads
  IEInstallMetafileCodec();  // WMF and EMF, and ImportMetafile
  IEInstallGIFCodec();  // reads and writes only once an LZW coder is installed
  RefreshGIFEntry();
}
