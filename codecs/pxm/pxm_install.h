#pragma once

// Puts the PXM reader, writer and probe and the ICO and CUR readers and probes into the
// built-in codec table.
void IEInstallPXMCodec();
