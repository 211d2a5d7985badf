// The parameters of TIOParamsVals by name, for printing and for --set Name=Value.
#pragma once
#include <string>
#include <vector>

#include "io/file_types.h"

class TIOParamsVals;

struct TParamField {
  const char* Name;
  // The value as JSON (number, boolean, string, array or colour string).
  std::string (*Json)(const TIOParamsVals& p);
  // Sets the field from text; false when the text does not fit the field's type.
  bool (*Set)(TIOParamsVals& p, const std::string& text);
};

// The common fields, then the group of a format (empty for formats without one), then EXIF.
const std::vector<TParamField>& CommonParamFields();
const std::vector<TParamField>& FormatParamFields(TIEFileType type);
const std::vector<TParamField>& ExifParamFields();
// A field of any group by its exact name; null when there is none.
const TParamField* FindParamField(const std::string& name);
// Quotes and escapes text for JSON.
std::string JsonString(const std::string& s);
