#pragma once

// Makes the LZW coders the process-wide defaults for GIF and TIFF (copied into each new
// parameters record) and refreshes the GIF registry entry so GIF is offered for reading and
// writing.
void IEInstallLzwCoders();
