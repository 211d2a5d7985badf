// The folder that stands for the system directory the TWAIN connection loads the source
// manager from: by default the program's library folder (lib/zentrix beside the program's
// bin/ when installed, else lib/, else the program's own folder); changeable process-wide.
#pragma once
#include <string>

std::string SystemDirectory();
void SetSystemDirectory(const std::string& dir);  // empty: back to the default
