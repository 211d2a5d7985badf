// zxtool's scanner commands: list the TWAIN sources, acquire one page into a file.
#pragma once
#include <string>
#include <utility>
#include <vector>

// Product names one per line; exit status as zxtool's.
int SourcesCommand();
// One page without the source's dialog from the source whose product name starts with
// source (any letter case; empty: the default source), saved by out's extension. sets name
// acquisition parameters (XResolution, YResolution, Resolution, PixelType bw|gray|rgb,
// Feeder, Duplex, MemoryTransfer, Threshold) or any file parameter.
int AcquireCommand(const std::string& out, const std::string& source,
                   const std::vector<std::pair<std::string, std::string>>& sets);
