#pragma once

// Puts the TGA reader, writer and probe into the built-in codec table.
void IEInstallTGACodec();
