// Native transfer: a finished page as a packed DIB in a movable memory handle.
#pragma once
#include "twain/protocol/twain.h"
#include "twain/source/page_buffer.h"

// 1, 4 and 8 bits keep their depth with a grey colour table (1 bit: the rows as they are,
// inverted first when vanilla, with the matching two-entry table); 16-bit RGB stays 16 bits
// (5-5-5, or 5-6-5 as bit fields); 24 and 32 bits become blue-green-red; 16-bit grey and
// 48-bit RGB keep the high byte of each sample. nullptr when the page is incomplete or
// memory is short.
TW_HANDLE BuildPackedDib(const TPageBuffer& page, bool vanilla);
