// The application's active top-level window, saved and made active again around operations
// that show foreign windows (TWAIN sources).
#pragma once

void* ActiveToolkitWindow();                 // the active QWidget, or nullptr
void ActivateToolkitWindow(void* window);    // nothing when window is null or gone
