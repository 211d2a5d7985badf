#pragma once
// Plugs the TIFF reader, writer and page counter into the I/O framework, and the EXIF block
// reader into the JPEG loaders.
void IEInstallTIFFCodec();
