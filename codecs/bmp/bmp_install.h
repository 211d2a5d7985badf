// Plugs the BMP reader and writer into the I/O component's built-in codec table.
#pragma once

void IEInstallBMPCodec();
