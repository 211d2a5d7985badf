// The language of the library's dialog words; msSystem follows the locale read at start.
#pragma once
#include <cstdint>

enum TMsgLanguage : uint8_t {
  msSystem, msEnglish, msItalian, msGerman, msSpanish, msFrench,
  msPortuguese, msGreek, msRussian, msDutch, msSwedish, msPolish, msUser
};
