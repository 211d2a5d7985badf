// What a failed load tells the user: the I/O component's short reason in plain words.
#pragma once
#include <QString>
#include <string>

#include "io/file_types.h"

// The short name users know a format by ("PNG", "TIFF", "JPEG 2000"); empty when unknown.
QString FormatShortName(TIEFileType type);
// The reason for a load of a file of type `expected` that failed with `reason`; `content`
// is the format the file's bytes show (ftUnknown when none): a mismatch means the file is
// not what its name says.
QString PlainLoadReason(const std::string& reason, TIEFileType expected, TIEFileType content);
