// The source manager's source-selection dialog (Qt Widgets, kept out of the manager core).
#pragma once
#include <vector>

#include "twain/manager/source_manager.h"

// Modal list of the sources' product names with OK and Cancel; the entry at index is
// preselected. Unavailable without a QApplication or off its thread.
// Object names: "SelectSourceDialog", "SourceList", "OkButton", "CancelButton".
TSelectOutcome RunSelectSourceDialog(const std::vector<TSourceEntry>& sources, size_t& index, void* parentWindow);
