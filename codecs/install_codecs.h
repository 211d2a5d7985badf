// Plugs every codec of this build into the I/O framework's built-in table. Called once at
// program start, before any window or I/O component exists.
#pragma once

void IEInstallCodecs();
