// Reading po/en.po and putting a German transcript into English with it.

#include "tests/scenario/english.h"

#include <gtest/gtest.h>

#include <regex>

extern const char enPoText[];

namespace scenario {

namespace {

// The text of the quoted strings from pos on, joined, C escapes resolved.
std::string quoted(const std::string& po, std::size_t* pos) {
    std::string out;
    for (;;) {
        std::size_t open = po.find_first_not_of(" \n", *pos);
        if (open == std::string::npos || po[open] != '"') return out;
        std::size_t i = open + 1;
        for (; i < po.size() && po[i] != '"'; i++) {
            if (po[i] != '\\') {
                out += po[i];
                continue;
            }
            char c = po[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'a' ? '\a' : c;
        }
        *pos = i + 1;
    }
}

std::vector<std::pair<std::string, std::string>> readEntries() {
    const std::string po = enPoText;
    std::vector<std::pair<std::string, std::string>> entries;
    for (std::size_t pos = 0; (pos = po.find("\nmsgid ", pos)) != std::string::npos;) {
        pos += 7;
        std::string id = quoted(po, &pos);
        std::size_t str = po.find("msgstr ", pos);
        if (str == std::string::npos) break;
        pos = str + 7;
        std::string text = quoted(po, &pos);
        if (!id.empty()) entries.emplace_back(id, text);
    }
    return entries;
}

std::string escape(const std::string& s) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(s, special, R"(\$&)");
}

struct Form {
    std::regex pattern;  // the German message, its "%s" as groups
    std::string english;
    std::size_t literal;  // characters of the German outside the parts: the best match has most
};

const std::vector<Form>& forms() {
    static const std::vector<Form> all = [] {
        std::vector<Form> list;
        for (const auto& [german, english] : englishEntries()) {
            if (german.find('\n') != std::string::npos || german.size() < 2) continue;  // the help, "J"
            std::string pattern;
            std::size_t literal = 0, from = 0;
            for (std::size_t at; (at = german.find("%s", from)) != std::string::npos; from = at + 2) {
                pattern += escape(german.substr(from, at - from)) + "(.*)";
                literal += at - from;
            }
            // Bells follow some messages, and the break key's "^C" may follow a question.
            pattern += escape(german.substr(from)) + "(\a*(?:\\^C)?)";
            literal += german.size() - from;
            list.push_back(Form{std::regex(pattern), english, literal});
        }
        return list;
    }();
    return all;
}

// The English of one segment of a transcript (no line end, no intensity mark in it), or the
// segment itself when no message matches.
std::string segmentInEnglish(const std::string& segment, bool* matched) {
    const Form* best = nullptr;
    std::smatch parts, bestParts;
    for (const Form& f : forms()) {
        if (!std::regex_match(segment, parts, f.pattern)) continue;
        if (best == nullptr || f.literal > best->literal) {
            best = &f;
            bestParts = parts;
        }
    }
    *matched = best != nullptr;
    if (best == nullptr) return segment;
    std::string out;
    std::size_t part = 1, from = 0;
    for (std::size_t at; (at = best->english.find("%s", from)) != std::string::npos; from = at + 2) {
        out += best->english.substr(from, at - from) + bestParts[part++].str();
    }
    out += best->english.substr(from);
    return out + bestParts[bestParts.size() - 1].str();  // the bells and "^C" after the message
}

std::size_t columns(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

void replaceAll(std::string* s, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = s->find(from, at)) != std::string::npos; at += to.size()) {
        s->replace(at, from.size(), to);
    }
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& englishEntries() {
    static const std::vector<std::pair<std::string, std::string>> entries = readEntries();
    return entries;
}

std::string english(const std::string& german) {
    for (const auto& [id, text] : englishEntries()) {
        if (id == german) return text;
    }
    ADD_FAILURE() << "po/en.po has no entry for: " << german;
    return german;
}

std::string inEnglish(const std::string& transcript, fake::Rules rules) {
    const bool windows = rules == fake::Rules::windows;
    const std::string lineEnd = windows ? "\r\n" : "\n";
    std::string t = transcript;
    // The help text, a message of many lines, as the transcript shows it.
    for (const auto& [german, english] : englishEntries()) {
        if (german.find('\n') == std::string::npos) continue;
        std::string de = german + "\n", en = english + "\n";
        replaceAll(&de, "ZWIRB", windows ? "ZWIRB" : "zwirb");
        replaceAll(&en, "ZWIRB", windows ? "ZWIRB" : "zwirb");
        replaceAll(&de, "\n", lineEnd);
        replaceAll(&en, "\n", lineEnd);
        replaceAll(&t, de, en);
    }
    std::string out, previous;
    std::size_t pos = 0;
    while (pos < t.size()) {
        std::size_t mark = t.find_first_of("{\r\n", pos);
        if (mark == std::string::npos) mark = t.size();
        std::string segment = t.substr(pos, mark - pos);
        if (!segment.empty()) {
            bool matched = false;
            std::string translated = segmentInEnglish(segment, &matched);
            // The rule under the report's heading is as wide as the heading.
            if (!matched && !previous.empty() && segment.size() % 3 == 0 && segment.rfind("═", 0) == 0 &&
                columns(segment) * 3 == segment.size()) {
                translated.clear();
                for (std::size_t i = columns(previous); i > 0; i--) translated += "═";
            }
            out += translated;
            previous = matched ? translated : std::string();
        }
        if (mark >= t.size()) break;
        std::size_t end = mark + 1;
        if (t[mark] == '{') end = t.find('}', mark) + 1;
        out += t.substr(mark, end - mark);
        pos = end;
    }
    return out;
}

}  // namespace scenario
