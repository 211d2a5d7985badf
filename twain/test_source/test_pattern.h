// The pixels of the test source's pages: a fixed function of position and page number
// (documented in twain/README.md so tests can compute them on their own).
#pragma once
#include <memory>

#include "twain/source/page_buffer.h"
#include "twain/test_source/test_script.h"

TPageFormat TestPageFormat(const TTestPage& page);
// Fills rows [first, first + count) of page number index (0-based) into rows.
void TestPageRows(const TTestPage& page, int index, int32_t first, int32_t count, uint8_t* rows);
