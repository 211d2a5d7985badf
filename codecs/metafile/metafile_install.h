// Plugs the metafile player into the I/O component: the WMF and EMF reader and probe, and
// the player behind ZIzaraRuDO::ImportMetafile.
#pragma once

void IEInstallMetafileCodec();
