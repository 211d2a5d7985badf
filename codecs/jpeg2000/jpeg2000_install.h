// Plugs the JPEG 2000 reader, writers and probes into the I/O component's JP2 and J2K slots.
#pragma once

void IEInstallJPEG2000Codec();
