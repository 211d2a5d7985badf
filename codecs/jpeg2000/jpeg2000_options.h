// The writer's option text ("rate=<r> prg=lrcp|rlcp") and its parsing into encoder settings.
// The text stays the adapter's contract; OpenJPEG gets the parsed values.
#pragma once
#include <string>
#include <string_view>

#include "io/io_params.h"

// The option text for a rate and progression; the rate is written with a decimal point
// whatever the locale ("1.0", "0.5").
std::string J2kOptionText(double rate, TIEJ2kProgression progression);

struct TJ2kEncodeOptions {
  double Ratio = 0;  // compression ratio 1 / rate; 0 = lossless
  TIEJ2kProgression Progression = ioJ2kLRCP;
};

// Parses an option text; false for an unknown or malformed option.
bool ParseJ2kOptions(std::string_view text, TJ2kEncodeOptions& out);
