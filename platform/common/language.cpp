// The program's language: English or German (the source language), chosen once by one rule over
// the facts the backend gives, and the look-up in the English catalog.
//
// The rule, as gettext reads the environment (here for the only catalog there is, the English
// one):
//   the locale of messages is the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty;
//   none is set                 the system's display language decides (POSIX keeps none: German)
//   it is "C" or "POSIX"        German
//   LANGUAGE set, not empty     its entries (":" between them) in order: the first that is
//                               English or "C"/"POSIX" decides; none of them: German
//   otherwise                   English where the locale's name is English
// English also needs the locale to be one this machine has (POSIX: generated here), and the
// catalog; without either the texts stay German.

#include "platform/common/language.h"

#include <cstring>
#include <initializer_list>

#include "platform/common/catalog.h"
#include "platform/language.h"
#include "platform/platform.h"

namespace platform {

namespace {

// The English catalog where English is chosen, else null.
const unsigned char* catalog = nullptr;
std::size_t catalogSize = 0;

// The name of length bytes asks for English: "en", or "en" followed by "_", "." or "@"
// ("en_GB.UTF-8", "en.UTF-8", "en@shaw").
bool englishName(const char* name, std::size_t length) {
    return length >= 2 && name[0] == 'e' && name[1] == 'n' &&
           (length == 2 || std::strchr("_.@", name[2]) != nullptr);
}

// The name of length bytes is the C locale's.
bool cName(const char* name, std::size_t length) {
    return (length == 1 && name[0] == 'C') || (length == 5 && std::strncmp(name, "POSIX", 5) == 0);
}

// The first entry of a LANGUAGE list that is English or the C locale's decides.
bool listChoosesEnglish(const char* list) {
    for (const char* entry = list; *entry != '\0';) {
        const std::size_t length = std::strcspn(entry, ":");
        if (englishName(entry, length)) return true;
        if (cName(entry, length)) return false;
        entry += length + (entry[length] == ':' ? 1 : 0);
    }
    return false;
}

bool englishChosen() {
    // LANGUAGE is read first, so that the locale's value is the last one asked for.
    const char* list = envValue("LANGUAGE");
    const bool listed = list != nullptr && list[0] != '\0';
    const bool listEnglish = listed && listChoosesEnglish(list);
    const char* locale = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = envValue(name);
        if (locale != nullptr && locale[0] != '\0') break;
        locale = nullptr;
    }
    if (locale == nullptr) return displayLanguageEnglish();
    const std::size_t length = std::strlen(locale);
    if (cName(locale, length)) return false;
    return (listed ? listEnglish : englishName(locale, length)) && localeAvailable(locale);
}

}  // namespace

void chooseLanguage() {
    catalog = nullptr;
    catalogSize = 0;
    if (englishChosen()) catalog = findEnglishCatalog(&catalogSize);
}

const char* translate(const char* message) {
    const char* text = catalog != nullptr ? catalogLookup(catalog, catalogSize, message) : nullptr;
    return text != nullptr ? text : message;
}

}  // namespace platform
