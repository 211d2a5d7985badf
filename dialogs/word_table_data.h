// The built-in words of rows msEnglish to msPolish (internal to the word table).
#pragma once
#include <span>

#include "io/msg_language.h"

// The built-in words of one language, ids from 0; Polish stops before word 123. Empty for
// msSystem and msUser.
std::span<const char* const> BuiltInWords(TMsgLanguage language);
