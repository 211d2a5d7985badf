// Moving one capability between a source and the acquisition parameters' value lists.
#pragma once
#include <string>

#include "acquire/twain_connection.h"
#include "image/ie_containers.h"

// MSG_GET into a list (cleared first): ARRAY fills the items, ENUMERATION the items and the
// current value, ONEVALUE the one item and the current value, RANGE the range and the
// current value. A negative one-value resolution is read as 300.
bool ReadCapList(TwainConnection& c, TW_UINT16 cap, TIEIntegerList& list);
bool ReadCapList(TwainConnection& c, TW_UINT16 cap, TIEDoubleList& list);
// Single-value reads accept only TWON_ONEVALUE.
bool ReadCapBool(TwainConnection& c, TW_UINT16 cap, bool& value);
bool ReadCapFix32(TwainConnection& c, TW_UINT16 cap, double& value);
bool ReadCapText(TwainConnection& c, TW_UINT16 cap, std::string& value);

// Writes, each only after a MSG_GET of the same capability succeeded.
bool WriteCapBool(TwainConnection& c, TW_UINT16 cap, bool value);
bool WriteCapUint16(TwainConnection& c, TW_UINT16 cap, int value);
bool WriteCapFix32(TwainConnection& c, TW_UINT16 cap, double value);
// By the list's change marks: values -> enumeration, current -> one-value (and, for doubles,
// range -> range). The result of the last container sent; true when nothing was marked.
bool WriteCapList(TwainConnection& c, TW_UINT16 cap, const TIEIntegerList& list);
bool WriteCapList(TwainConnection& c, TW_UINT16 cap, const TIEDoubleList& list);
