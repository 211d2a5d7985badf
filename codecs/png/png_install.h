// Plugs the PNG codec into the I/O framework's built-in table.
#pragma once

void IEInstallPNGCodec();
