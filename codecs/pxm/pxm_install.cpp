/*
 * Registers the built-in PXM, ICO and CUR codecs. Small adapters unpack the generic read and write
 * arguments into the format functions, and each codec gets its probe. Only PXM gets a writer.
 */
#include "codecs/pxm/pxm_install.h"

#include "codecs/pxm/ico_codec.h"
#include "codecs/pxm/pxm_codec.h"
#include "io/builtin_codecs.h"

namespace {
void ReadP(TIEReadArgs& a) { ReadPXM(a.Stream, a.Bitmap, a.Params, a.ParamsOnly, a.Progress); }
void WriteP(TIEWriteArgs& a) { WritePXM(a.Stream, a.Bitmap, a.Params, a.Progress); }
// noAlpha is true exactly when no alpha slot was given, so a null slot is never used.
void ReadI(TIEReadArgs& a) { ReadICO(a.Stream, a.Bitmap, a.Params, a.Alpha == nullptr, a.Alpha, a.Progress, a.ParamsOnly); }
void ReadC(TIEReadArgs& a) { ReadCUR(a.Stream, a.Bitmap, a.Params, a.Alpha == nullptr, a.Alpha, a.Progress, a.ParamsOnly); }
}  // namespace

void IEInstallPXMCodec() {
  TIEBuiltinCodec pxm;
  pxm.Reader = &ReadP;
  pxm.Writer = &WriteP;
  pxm.Probe = &IsPXM;
  IEInstallBuiltinCodec(ftPXM, pxm);
  TIEBuiltinCodec ico;
  ico.Reader = &ReadI;
  ico.Probe = &IsICO;
  IEInstallBuiltinCodec(ftICO, ico);
  TIEBuiltinCodec cur;
  cur.Reader = &ReadC;
  cur.Probe = &IsCUR;
  IEInstallBuiltinCodec(ftCUR, cur);
}
