// The user's locale as the word table sees it: a POSIX locale name and the primary language
// id (the low 10 bits of a locale identifier) that it stands for.
#pragma once
#include <string>
#include <string_view>

constexpr int kLanguageIdEnglish = 0x09;

// The primary language id of a POSIX locale name "language[_territory][.codeset][@modifier]"
// (language codes of two or three letters, in any case).
// "C", "POSIX", empty names and unknown languages give English (0x09).
int LanguageIdFromLocaleName(std::string_view localeName);

// The locale name that governs messages: the first non-empty of LC_ALL, LC_MESSAGES and
// LANG; empty when none is set.
std::string MessagesLocaleName();
