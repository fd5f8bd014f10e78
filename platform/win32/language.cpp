// The program's language on Windows: English or German (the source language), from LC_ALL,
// LC_MESSAGES or LANG where one is set (as on Linux: "en_GB.UTF-8" is English, "C" or
// "de_DE" German), else from the user's UI language. The English catalog is built into the
// program; its look-up is the common .mo reader.

#include <windows.h>

#include "platform/common/catalog.h"
#include "platform/platform.h"

namespace platform {

namespace {

enum Language : int { notChosen, german, english };
Language language = notChosen;

Language chooseLanguage() {
    static const char* const names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* name : names) {
        const char* value = envValue(name);
        if (value == nullptr || value[0] == '\0') continue;
        return localeIsEnglish(value) ? english : german;
    }
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_ENGLISH ? english : german;
}

}  // namespace

const char* translate(const char* message) {
    if (language == notChosen) language = chooseLanguage();
    if (language != english) return message;
    const char* text = catalogLookup(englishCatalog, englishCatalogSize, message);
    return text != nullptr ? text : message;
}

}  // namespace platform
