// The facts of the program's language on Windows: the user's UI language, every locale name
// usable, and the English catalog built into the program.

#include <windows.h>

#include "platform/common/catalog.h"
#include "platform/platform.h"

namespace platform {

bool displayLanguageEnglish() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_ENGLISH; }

bool localeAvailable(const char*) { return true; }

const unsigned char* findEnglishCatalog(std::size_t* size) {
    *size = englishCatalogSize;
    return englishCatalog;
}

}  // namespace platform
