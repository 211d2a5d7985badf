// Text forms of parameter values that are not plain numbers: colours and lists, as
// `zxtool --set Name=Value` accepts them.
#pragma once
#include <string>
#include <vector>

#include "image/ie_types.h"
#include "platform/color.h"

// "#RRGGBB", "r,g,b" (the form info prints, brackets allowed), or a colour number as the
// library stores colours (red in the low byte: 0x0000FF is red; a top byte of 0xFF names a
// system colour).
bool ParseColorText(const std::string& text, TColor& out);
// The same for colour parameters, which hold plain red, green, blue (no system colours).
bool ParseColourText(const std::string& text, TIERGB& out);

// A list: a JSON-style array (["a","b"] or [1,2]) or, without brackets, comma-separated
// items. Quoted items may hold commas and the escapes \" \\ \n \t.
bool ParseListText(const std::string& text, std::vector<std::string>& items);
