// How the stand-in decoders (tests/e2e/standin.cpp, tests/win32/standin.cpp) read a part file:
// the original it names, as the real coder would write it.
#pragma once

#include <cctype>
#include <istream>
#include <string>

// The long name on the line after the part header where there is one, else the header's own
// name (to its first blank), lower-cased where the coder writes lower-case names; "" when the
// text holds no part header line.
inline std::string partOriginal(std::istream& in, bool lowerCase) {
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() <= 19 || line.compare(1, 5, "go_7+") != 0) continue;
        std::string name = line.substr(19, 12);
        name = name.substr(0, name.find(' '));
        std::string next;
        if (std::getline(in, next) && next.size() > 1 && next[0] == '/') {
            std::size_t end = next.find('/', 1);
            if (end != std::string::npos && end > 1) return next.substr(1, end - 1);
        }
        if (lowerCase) {
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return name;
    }
    return "";
}
