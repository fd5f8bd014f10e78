// Parameters: "-" options go to the decoder (but -h and -x), "/" letters set run flags, and
// anything else names the file to extract from. "--help" and "--version" as on every Linux tool.

#include "run/command_line.h"

#include <cstring>

#include "platform/platform.h"
#include "run/console.h"
#include "run/end.h"
#include "run/run_state.h"

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

[[noreturn]] void helpAndEnd() {
    showHelp();
    endProgram(0);
}

// A decoder option: the decoder reads each option as an argument of its own, so they are
// joined with one blank; the whole stays within its 10 bytes.
void addDecoderOption(const Text& p) {
    BoundedString<10>& options = runState.decoderOptions;
    if (options.length() == options.capacity) return;
    if (!options.empty()) options.append(' ');
    options.append(p);
}

void judgeDashParameter(const Text& p) {
    if (p.equals("--help")) helpAndEnd();
    if (p.equals("--version")) endProgram(0);  // the banner above names the version
    char letter = upper(p.at(1));
    if (letter == 'H') helpAndEnd();
    if (letter == 'X') {
        showMessage("Option -x wird ignoriert");
        return;
    }
    addDecoderOption(p);
}

void judgeSlashParameter(const Text& p) {
    RunFlags& f = runState.flags;
    for (std::size_t i = 1; i < p.length(); i++) {
        switch (upper(p.at(i))) {
            case 'A': f.decodeAll = true; break;
            case 'C': f.correctOnly = true; break;
            case 'D': f.decodeOnly = true; break;
            case 'G': f.autoExtract = true; break;
            case 'K': f.deleteSources = true; break;
            case 'M': f.confirmEach = true; break;
            case 'S': f.scanExtract = true; break;
            case 'T': f.recentOnly = true; break;
            case 'H': helpAndEnd();
            default:
                showMessage(compose("Ungültige Option !", bell));
                endProgram(6);
        }
    }
}

void takeSourceFile(const Text& p) {
    runState.flags.sourceGiven = true;
    runState.sourceFile = p;
}

}  // namespace

void parseCommandLine() {
    runState.decoderOptions.clear();
    runState.flags = RunFlags{};
    const char separator = platform::dirSeparator();
    for (int i = 1; i <= platform::argCount(); i++) {
        Text p(platform::argAt(i));
        if (p.at(0) == '-') {
            judgeDashParameter(p);
        } else if (p.at(0) == '/' && (separator != '/' || std::strchr(p.c_str() + 1, '/') == nullptr)) {
            judgeSlashParameter(p);
        } else {
            // Where "/" separates directories, "/var/mail/op" is a path, never option letters.
            takeSourceFile(p);
        }
    }
}

void showHelp() {
    static const char* const lines[] = {
        "Aufruf: ZWIRB [[filename] | [/g|/s]] [/a] [/c|/d] [/k] [/m] [- 7PLUS-Optionen]",
        "",
        "ZWIRB               korrigiert und decodiert alle mit 7PLUS gewandelten",
        "                      Files im aktuellen Verzeichnis.",
        "ZWIRB filename      extrahiert alle 7PLUS-Files aus \"filename\"",
        "                      und wandelt die extrahierten Files zurück.",
        "",
        "Optionen:",
        "",
        "/a   wendet Decoder beim Decodieren auf alle vorhandenen 7PLUS-Files an.",
        "/g   Extrahieren und decodieren aller vorhandenen Files.",
        "/s   Scannen nach Files zum Extrahieren (mit Nachfrage).",
        "/c   Korrigieren aller 7PLUS-Files im aktuellen Verzeichnis (ohne decodieren).",
        "/d   Decodieren aller 7PLUS-Files im aktuellen Verzeichnis (ohne Korrektur).",
        "/k   Quellfiles werden nach erfolgreichem Decodieren gelöscht.",
        "/m   manuelle Bestätigung von jedem 7Plus-Aufruf.",
        "",
        "ZWIRB [- Optionen]      Übergeben von Optionen an 7PLUS, z. B. ZWIRB -y",
        "",
        "Kombination von Optionen: z. B. ZWIRB /gakm -y  (bzw. ZWIRB /g /a /k /m -y)",
    };
    for (const char* line : lines) writeLine(line);
}
