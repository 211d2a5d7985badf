// TWAIN capabilities of a SANE device, both ways: the table is filled from the device's
// options, and a capability set by the application is applied to those options.
#pragma once
#include "twain/protocol/capability.h"
#include "twain/sane/sane_device.h"

// Refreshes every capability that stands for an option (resolution, mode and depth, scan
// area, source, brightness, contrast); the others keep their entries.
void SyncSaneCaps(const TSaneDevice& device, TCapabilityTable& caps);
// Applies proposed to the device and refreshes the table; TWRC_CHECKSTATUS when the device
// took a nearby value, TWRC_FAILURE when it refused. proposed becomes the table's entry.
TW_UINT16 ApplySaneCap(TSaneDevice& device, TCapabilityTable& caps, TW_UINT16 cap, TCapValue& proposed);

// The scan area in the units of ICAP_UNITS (SANE keeps millimetres or pixels).
bool SaneFrame(const TSaneDevice& device, const TCapabilityTable& caps, TW_FRAME& frame);
bool SetSaneFrame(TSaneDevice& device, const TCapabilityTable& caps, const TW_FRAME& frame);
// The resolution the next scan uses, in dots per inch.
double SaneResolution(const TSaneDevice& device, bool vertical);
