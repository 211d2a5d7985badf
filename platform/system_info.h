// Process-wide facts and settings of the platform: memory, temporary directory, screen DPI.
#pragma once
#include <cstdint>
#include <string>

// Physical memory the system reports available, in bytes (0 when unknown).
uint64_t AvailablePhysicalMemory();
// Physical memory installed in the machine, in bytes (0 when unknown).
uint64_t TotalPhysicalMemory();

// The library's temporary directory setting (empty by default: the system's, $TMPDIR or /tmp).
void SetLibraryTempPath(const std::string& path);
const std::string& LibraryTempPath();
// The directory temporary files go to: the setting, else the system's.
std::string LibraryTempDirectory();
// Creates dir and its missing parents; answers whether it exists afterwards.
bool EnsureDirectory(const std::string& dir);

// The screen's logical pixels per inch, read once at start (96 without a screen).
extern int DefaultDpiX;
extern int DefaultDpiY;
// Reads the screen's logical DPI into DefaultDpiX/Y (96 when no screen is available).
void InitDefaultDpi();
