// Plugs the save-parameters form into the I/O component's DoPreviews.
#pragma once

class ZIzaraRuDO;

// Shows the form for io and the format set; true when it closed with OK. Nothing is shown
// (false) when the set offers no sheet.
bool RunSavePreviews(ZIzaraRuDO& io, int formats);

// Installs RunSavePreviews as the form behind every component's DoPreviews; the program
// calls it once at start.
void IEInstallSavePreviews();
