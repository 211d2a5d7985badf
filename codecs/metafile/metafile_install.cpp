/*
 * Registers ReadMetafile, with the WMF and EMF probes, as two built-in codecs and also sets it as
 * the metafile importer.
 */
#include "codecs/metafile/metafile_install.h"

#include "codecs/metafile/metafile_codec.h"
#include "io/builtin_codecs.h"

void IEInstallMetafileCodec() {
  TIEBuiltinCodec wmf;
  wmf.Reader = &ReadMetafile;
  wmf.Probe = &ProbeWMF;
  IEInstallBuiltinCodec(ftWMF, wmf);
  TIEBuiltinCodec emf;
  emf.Reader = &ReadMetafile;
  emf.Probe = &ProbeEMF;
  IEInstallBuiltinCodec(ftEMF, emf);
  IEMetafileImporter = &ReadMetafile;
}
