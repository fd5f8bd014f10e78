// The usage text as the program must write it, to the character, for the tests that check it
// on the fake and on the built program. Blanks are counted out where the columns matter.
#pragma once

#include <string>

// The text with ZWIRB standing for the command's name.
inline const std::string expectedHelpTemplate =
    "Aufruf: ZWIRB [[filename] | [/g|/s]] [/a] [/c|/d] [/k] [/m] [- 7PLUS-Optionen]\n"
    "\n"
    "ZWIRB" +
    std::string(15, ' ') + "korrigiert und decodiert alle mit 7PLUS gewandelten\n" + std::string(22, ' ') +
    "Files im aktuellen Verzeichnis.\n"
    "ZWIRB filename" +
    std::string(6, ' ') + "extrahiert alle 7PLUS-Files aus \"filename\"\n" + std::string(22, ' ') +
    "und wandelt die extrahierten Files zurück.\n"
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
    "ZWIRB [- Optionen]" +
    std::string(6, ' ') +
    "Übergeben von Optionen an 7PLUS, z. B. ZWIRB -y\n"
    "\n"
    "Kombination von Optionen: z. B. ZWIRB /gakm -y  (bzw. ZWIRB /g /a /k /m -y)\n";

// The usage text with the command's name as users type it ("zwirb" on Linux, "ZWIRB" on DOS
// and Windows).
inline std::string expectedHelpFor(const std::string& command) {
    std::string help = expectedHelpTemplate;
    for (std::size_t at = help.find("ZWIRB"); at != std::string::npos; at = help.find("ZWIRB", at)) {
        help.replace(at, 5, command);
        at += command.size();
    }
    return help;
}

inline const std::string expectedHelp = expectedHelpFor("zwirb");
