#pragma once

// Puts the GIF reader, writer and frame counter into the built-in codec table (GIF content is
// detected by the I/O component's own byte test, so there is no probe).
void IEInstallGIFCodec();
