// The folder that stands for the system directory the TWAIN connection loads the source
// manager from: by default the program's library folder (lib/ beside the program's bin/, or
// the program's own folder when there is none); changeable process-wide.
#pragma once
#include <string>

std::string SystemDirectory();
void SetSystemDirectory(const std::string& dir);  // empty: back to the default
