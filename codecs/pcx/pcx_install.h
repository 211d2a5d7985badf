#pragma once

// Puts the PCX reader and writer into the built-in codec table (PCX content is detected by the
// I/O component's own byte tests, so there is no probe).
void IEInstallPCXCodec();
