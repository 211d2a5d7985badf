// The built-in extension tables of loading and saving (lower-cased, with the dot).
#pragma once
#include <string>

#include "io/file_types.h"

// The extension of a path, lower-cased with its dot; empty when there is none.
std::string IELowerExtension(const std::string& fileName);
// The per-format loader an extension selects (ftWMF stands for both metafiles; ftUnknown: none).
TIEFileType IELoaderForExtension(const std::string& fileName);
// The per-format saver an extension selects (ftUnknown: none).
TIEFileType IESaverForExtension(const std::string& fileName);
