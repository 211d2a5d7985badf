// Helpers shared by the tests.
#pragma once
#include <string>

// Path of a file below ../shared/testdata.
std::string TestDataPath(const std::string& relative);
// A fresh empty directory for one test's files (removed at process exit is not promised).
std::string MakeTempDir(const std::string& tag);
// Number of files in dir whose name starts with prefix.
int CountFilesWithPrefix(const std::string& dir, const std::string& prefix);
