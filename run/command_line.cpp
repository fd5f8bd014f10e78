// Parameters: "-" options go to the decoder (but -h and -x), "/" letters set run flags, and
// anything else names the file to extract from. "--help" and "--version" as on every Linux tool.

#include "run/command_line.h"

#include <cstring>

#include "base/console.h"
#include "base/end.h"
#include "base/run_state.h"
#include "base/translate.h"
#include "platform/platform.h"

namespace {

[[noreturn]] void helpAndEnd() {
    showHelp();
    endProgram(0);
}

// A decoder option: the decoder reads each option as an argument of its own, so they are
// joined with one blank. Options are taken whole while their own bytes fit in ten; the first
// that does not fit and every one after it are left out, so no option is ever passed cut.
void addDecoderOption(const Path& p) {
    std::uint8_t& taken = runState.decoderOptionBytes;
    if (taken + p.length() > maxOptionBytes) {
        taken = maxOptionBytes + 1;
        return;
    }
    taken = static_cast<std::uint8_t>(taken + p.length());
    BoundedString<maxOptionsJoined>& options = runState.decoderOptions;
    if (!options.empty()) options.append(' ');
    options.append(p);
}

// True for "--version": the parameters after it are not looked at.
bool judgeDashParameter(const Path& p) {
    if (p.equals("--help")) helpAndEnd();
    if (p.equals("--version")) return true;
    const int letter = upper(p.at(1));
    if (letter == 'H') helpAndEnd();
    if (letter == 'X') {
        showMessage(tr("Option -x wird ignoriert"));
        return false;
    }
    addDecoderOption(p);
    return false;
}

// The "/" letters and the run flag each sets.
struct FlagLetter {
    char letter;
    bool RunFlags::*flag;
};
constexpr FlagLetter flagLetters[] = {
    {'A', &RunFlags::decodeAll},   {'C', &RunFlags::correctOnly},   {'D', &RunFlags::decodeOnly},
    {'G', &RunFlags::autoExtract}, {'K', &RunFlags::deleteSources}, {'M', &RunFlags::confirmEach},
    {'S', &RunFlags::scanExtract}, {'T', &RunFlags::recentOnly},    {'W', &RunFlags::watchFolder}};

void judgeSlashParameter(const Path& p) {
    for (std::size_t i = 1; i < p.length(); i++) {
        const char letter = upper(p.at(i));
        if (letter == 'H') helpAndEnd();
        const FlagLetter* known = nullptr;
        for (const FlagLetter& f : flagLetters) {
            if (f.letter == letter) known = &f;
        }
        if (known == nullptr) {
            showMessage(compose(tr("Ungültige Option !"), bell));
            endProgram(6);
        }
        runState.flags.*known->flag = true;
    }
}

void takeSourceFile(const Path& p) {
    runState.flags.sourceGiven = true;
    runState.sourceFile = p;
}

// A name longer than any path the program holds is refused before any work: a cut name would
// name another file.
[[noreturn]] void refuseLongName() {
    showMessage(compose(tr("Filename zu lang !"), bell));
    endProgram(6);
}

}  // namespace

bool parseCommandLine() {
    runState.decoderOptions.clear();
    runState.decoderOptionBytes = 0;
    runState.flags = RunFlags{};
    const char separator = platform::dirSeparator();
    for (int i = 1; i <= platform::argCount(); i++) {
        const char* arg = platform::argAt(i);
        // An empty parameter names nothing (a shell's "" or an unset variable).
        if (arg[0] == '\0') continue;
        Path p(arg);
        if (p.length() != std::strlen(arg)) {
            if (arg[0] != '-' && arg[0] != '/') refuseLongName();
            if (arg[0] == '/' && std::strchr(arg + 1, '/') != nullptr) refuseLongName();
        }
        if (p.at(0) == '-') {
            if (judgeDashParameter(p)) return true;
        } else if (p.at(0) == '/' && (separator != '/' || std::strchr(p.c_str() + 1, '/') == nullptr)) {
            judgeSlashParameter(p);
        } else {
            // Where "/" separates directories, "/var/mail/op" is a path, never option letters.
            takeSourceFile(p);
        }
    }
    return false;
}

namespace {

// Writes one help line with the command's name as users type it in place of every "ZWIRB".
void writeHelpLine(const char* line, std::size_t length) {
    const char* name = platform::commandName();
    Text out;
    for (const char* p = line; p < line + length;) {
        if (static_cast<std::size_t>(line + length - p) >= 5 && std::strncmp(p, "ZWIRB", 5) == 0) {
            out.append(name);
            p += 5;
        } else {
            out.append(*p++);
        }
    }
    writeLine(out.c_str());
}

}  // namespace

void showHelp() {
    // TRANSLATORS: ZWIRB stands for the command's name; keep the columns of the descriptions.
    const char* help =
        tr("Aufruf: ZWIRB [[filename] | [/g|/s]] [/a] [/c|/d] [/k] [/m] [- 7PLUS-Optionen]\n"
           "\n"
           "ZWIRB               korrigiert und decodiert alle mit 7PLUS gewandelten\n"
           "                      Files im aktuellen Verzeichnis.\n"
           "ZWIRB filename      extrahiert alle 7PLUS-Files aus \"filename\"\n"
           "                      und wandelt die extrahierten Files zurück.\n"
           "\n"
           "Optionen:\n"
           "\n"
           "/a   wendet Decoder beim Decodieren auf alle vorhandenen 7PLUS-Files an.\n"
           "/g   Extrahieren und decodieren aller vorhandenen Files.\n"
           "/s   Scannen nach Files zum Extrahieren (mit Nachfrage).\n"
           "/c   Korrigieren aller 7PLUS-Files im aktuellen Verzeichnis (ohne decodieren).\n"
           "/d   Decodieren aller 7PLUS-Files im aktuellen Verzeichnis (ohne Korrektur).\n"
           "/k   Quellfiles werden nach erfolgreichem Decodieren gelöscht.\n"
           "/m   manuelle Bestätigung von jedem 7Plus-Aufruf.\n"
           "\n"
           "ZWIRB [- Optionen]      Übergeben von Optionen an 7PLUS, z. B. ZWIRB -y\n"
           "\n"
           "Kombination von Optionen: z. B. ZWIRB /gakm -y  (bzw. ZWIRB /g /a /k /m -y)");
    // One line for every line of the text, the last one included.
    for (const char* line = help;;) {
        const char* end = std::strchr(line, '\n');
        std::size_t length = end != nullptr ? static_cast<std::size_t>(end - line) : std::strlen(line);
        writeHelpLine(line, length);
        if (end == nullptr) break;
        line = end + 1;
    }
}
