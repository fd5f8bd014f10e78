// How the stand-in decoders (tests/e2e/standin.cpp, tests/win32/standin.cpp) and the child probe
// read a part file: the original it names, as the real coder would write it, and its length.
#pragma once

#include <cctype>
#include <cstdlib>
#include <istream>
#include <string>

// The long name on the line after the part header where there is one, else the header's own
// name (to its first blank), lower-cased where the coder writes lower-case names; "" when the
// text holds no part header line.
inline std::string partOriginal(std::istream& in, bool lowerCase, long* length = nullptr) {
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() <= 19 || line.compare(1, 5, "go_7+") != 0) continue;
        // The original's length: seven digits after the name field.
        if (length != nullptr)
            *length = line.size() >= 39 ? std::strtol(line.substr(32, 7).c_str(), nullptr, 10) : 0;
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

// What a stand-in writes as the decoded original: the text, repeated to the header's length (the
// text alone where the header gives none), so that the original is whole.
inline std::string decodedContent(const std::string& text, long length) {
    if (length <= 0) return text;
    std::string out;
    while (static_cast<long>(out.size()) < length) out += text;
    out.resize(static_cast<std::size_t>(length));
    return out;
}
