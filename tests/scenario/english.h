// The English of a German transcript, from the catalog's source po/en.po (read as it stands in
// the sources, not through the program's reader): every message of the transcript, whole, with
// its parts carried over, the help text and the report's rule under its heading. What no entry
// matches (names, the report's lines) stays as it is.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/fake/fake_platform.h"

namespace scenario {

// The entries of po/en.po: German message, English text (C escapes resolved).
const std::vector<std::pair<std::string, std::string>>& englishEntries();
// The English of one German message; fails the test when po/en.po has no entry for it.
std::string english(const std::string& german);
// The transcript with every German message replaced by its English, under the line ends of the
// rules.
std::string inEnglish(const std::string& transcript, fake::Rules rules);

}  // namespace scenario
