// Plugs the JPEG reader, writer and probe into the I/O component's built-in slot.
#pragma once

void IEInstallJPEGCodec();
