// Whole runs of the built zwirb with the real 7PLUS coder, when ZWIRB_TEST_7PLUS names one by an
// absolute path (scripts/run_tests.sh makes a relative one absolute); without it every case skips.
// A case starts at the sender: originals made here, random bytes or text, encoded by the coder
// itself. Then, in a fresh mailbox, deliveries (parts as sent, with a garbled line, through a
// 7-bit path, or inside mails with CR LF lines and BBS header lines) and runs of zwirb, each
// checked for zwirb's messages, its report and status, the files left as the manual page says,
// and every decoded file byte for byte against its original.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <map>
#include <set>
#include <filesystem>
#include <random>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e_support.h"
#include "watch_arrivals.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// What the sender encodes: `7plus NAME SPLIT...` over an original of SIZE bytes.
enum class Kind {
    random,       // random bytes
    text,         // lines of a QSO log
    quotingPart,  // a saved mail that quotes a 7PLUS part, header line included
};
struct Original {
    std::string name;
    Kind kind;
    long size;
    std::vector<std::string> split;
};

enum class Act {
    deliver,   // the sender's files NAMES into the mailbox ("NAME as OTHER" saves it as OTHER)
    garbled,   // the same, with one code line of each garbled on the way
    stripped,  // the same, through a path that strips the eighth bit
    mail,      // one mail MAIL holding the sender's files NAMES, CR LF lines, BBS header lines
    sender,    // the mailbox file NAMES[0] goes back to the sender, who runs `7plus NAME` on it
    forget,    // the mailbox's memory in the user's state folder is overwritten with rubbish
    zwirb,     // a run of zwirb with ARGS in the mailbox, checked for what follows
};
struct Step {
    Act act;
    std::vector<std::string> names = {};
    std::string mail = {};
    std::vector<std::string> args = {};
    std::vector<std::string> said = {};      // zwirb's messages, in this order
    std::vector<std::string> saidAlso = {};  // further messages, in any order
    std::vector<std::string> unsaid = {};    // messages that must not appear
    std::vector<std::string> decoded = {};   // the closing report's lists, in any order
    std::vector<std::string> failed = {};
    int status = 0;
    std::vector<std::string> left = {};  // the mailbox afterwards
    std::vector<std::string> same = {};  // sender's files the mailbox holds alike by name
    int age = kOld;                      // of delivered files; 0: written just before the run
    bool reported = true;                // the run ends with the closing report
};

Step deliver(std::vector<std::string> names) { return {Act::deliver, std::move(names)}; }
Step garbled(std::vector<std::string> names) { return {Act::garbled, std::move(names)}; }
Step stripped(std::vector<std::string> names) { return {Act::stripped, std::move(names)}; }
Step mail(std::string name, std::vector<std::string> parts) {
    return {Act::mail, std::move(parts), std::move(name)};
}
Step atSender(std::string name) { return {Act::sender, {std::move(name)}}; }
Step forget() { return {Act::forget}; }

struct RealRun {
    std::string name;
    std::vector<Original> originals;
    std::vector<Step> steps;
};
void PrintTo(const RealRun& c, std::ostream* os) { *os << c.name; }

const std::string kDeleting = "Erfolgreich decodierte Quellfiles werden gelöscht.";
std::string decoding(const std::string& base) { return "Decodieren von " + base + ".Pxx"; }
std::string extracting(const std::string& source) { return "Extrahieren von 7Plus-Files aus " + source; }

const Original kRand = {"rand.bin", Kind::random, 30000, {"-sp", "3"}};
const Original kSmall = {"small.bin", Kind::random, 3000, {}};
const Original kBig = {"big.bin", Kind::random, 100000, {"-sb", "30000"}};
const Original kNotes = {"notes.txt", Kind::text, 20000, {"-sb", "8000"}};
const Original kQso = {"qso.txt", Kind::text, 560, {}};

const std::vector<std::string> kRandParts = {"rand.p01", "rand.p02", "rand.p03"};
const std::vector<std::string> kNotesParts = {"notes.p01", "notes.p02", "notes.p03"};
const std::vector<std::string> kBigParts = {"big.p01", "big.p02", "big.p03", "big.p04"};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const RealRun kRealRuns[] = {
    {.name = "directory_of_parts",
     .originals = {kRand, kSmall, kBig, kNotes, kQso},
     .steps = {deliver(kRandParts + kBigParts + kNotesParts +
                       std::vector<std::string>{"small.7pl", "qso.7pl"}),
               {.act = Act::zwirb,
                .saidAlso = {decoding("RAND"), decoding("SMALL"), decoding("BIG"), decoding("NOTES"),
                             decoding("QSO")},
                .decoded = {"RAND", "SMALL", "BIG", "NOTES", "QSO"},
                .left = kRandParts + kBigParts + kNotesParts +
                        std::vector<std::string>{"small.7pl", "qso.7pl", "rand.bin", "small.bin", "big.bin",
                                                 "notes.txt", "qso.txt"},
                .same = {"rand.bin", "small.bin", "big.bin", "notes.txt", "qso.txt"}}}},

    // The coder names the parts by the first eight characters, the decoded file gets the whole name.
    {.name = "long_and_mixed_case_original_names",
     .originals = {{"LogBook_2024.Data", Kind::random, 20000, {"-sp", "2"}},
                   {"QSL-Karte DL1ABC.txt", Kind::text, 2000, {}},
                   {"Mixed.Case.Name.bin", Kind::random, 9000, {"-sp", "2"}}},
     .steps = {deliver({"logbook_.p01", "logbook_.p02", "qsl-kart.7pl", "mixed_ca.p01", "mixed_ca.p02"}),
               {.act = Act::zwirb,
                .decoded = {"LOGBOOK_", "QSL-KART", "MIXED_CA"},
                .left = {"logbook_.p01", "logbook_.p02", "qsl-kart.7pl", "mixed_ca.p01", "mixed_ca.p02",
                         "LogBook_2024.Data", "QSL-Karte DL1ABC.txt", "Mixed.Case.Name.bin"},
                .same = {"LogBook_2024.Data", "QSL-Karte DL1ABC.txt", "Mixed.Case.Name.bin"}}}},

    // Parts saved by a mail program under long names: each set is listed under an alias of its
    // own, numbered in the order of the real names, and the coder gets the real name. (The two
    // originals are encoded in folders of their own, as the coder names both sets logbook_.)
    {.name = "parts_saved_under_long_names",
     .originals = {{"LogBook_2024.Data", Kind::random, 20000, {"-sp", "2"}},
                   {"b/LogBook_2025.Data", Kind::text, 9000, {"-sp", "2"}}},
     .steps = {deliver({"logbook_.p01 as LogBook_2024.p01", "logbook_.p02 as LogBook_2024.p02",
                        "b/logbook_.p01 as LogBook_2025.p01", "b/logbook_.p02 as LogBook_2025.p02"}),
               {.act = Act::zwirb,
                .saidAlso = {decoding("LOGBOO~1"), decoding("LOGBOO~2")},
                .decoded = {"LOGBOO~1", "LOGBOO~2"},
                .left = {"LogBook_2024.p01", "LogBook_2024.p02", "LogBook_2025.p01", "LogBook_2025.p02",
                         "LogBook_2024.Data", "LogBook_2025.Data"},
                .same = {"LogBook_2024.Data", "b/LogBook_2025.Data"}}}},
    // Two sets whose names differ only in case are two sets: the exact upper-case spelling keeps
    // its name, the other gets an alias; each decoded once and each deleted by /k only as the
    // source of its own decode (the second set misses a part and stays).
    {.name = "k_with_sets_whose_names_differ_only_in_case",
     .originals = {{"a.bin", Kind::random, 30000, {"-sp", "3"}},
                   {"b.bin", Kind::text, 9000, {"-sp", "2"}},
                   {"c/c.bin", Kind::random, 9000, {"-sp", "2"}}},
     .steps = {deliver({"a.p01 as LOG.P01", "a.p02 as LOG.p02", "a.p03 as LOG.p03", "b.p01 as log.p01",
                        "c/c.p01 as Foo.p01", "c/c.p02 as Foo.p02"}),
               {.act = Act::zwirb,
                .args = {"/k"},
                .saidAlso = {decoding("LOG"), decoding("LOG~1"), decoding("FOO"),
                             "Fehler beim Decodieren von LOG~1.Pxx"},
                .decoded = {"LOG", "FOO"},
                .failed = {"LOG~1"},
                .left = {"log.p01", "a.bin", "c.bin"},
                .same = {"a.bin", "c/c.bin"}}}},
    {.name = "named_mail_with_crlf_and_bbs_headers",
     .originals = {kRand},
     .steps = {mail("mail.txt", kRandParts),
               {.act = Act::zwirb,
                .args = {"mail.txt"},
                .said = {extracting("mail.txt"), decoding("RAND")},
                .decoded = {"RAND"},
                .left = kRandParts + std::vector<std::string>{"mail.txt", "rand.bin"},
                .same = {"rand.bin"}}}},

    {.name = "several_sets_in_one_mail_with_a_long_name",
     .originals = {kRand, kNotes, kQso},
     .steps = {mail("DL1ABC-Nachricht-0001.txt",
                    kRandParts + kNotesParts + std::vector<std::string>{"qso.7pl"}),
               {.act = Act::zwirb,
                .args = {"DL1ABC-Nachricht-0001.txt"},
                .said = {extracting("DL1ABC-Nachricht-0001.txt")},
                .saidAlso = {decoding("RAND"), decoding("NOTES"), decoding("QSO")},
                .decoded = {"RAND", "NOTES", "QSO"},
                .left = kRandParts + kNotesParts +
                        std::vector<std::string>{"qso.7pl", "DL1ABC-Nachricht-0001.txt", "rand.bin",
                                                 "notes.txt", "qso.txt"},
                .same = {"rand.bin", "notes.txt", "qso.txt"}}}},

    // One set spread over two mails; an older set beside them is not one that /g extracted.
    {.name = "g_over_several_mails",
     .originals = {kRand, kNotes, kQso, {"old.bin", Kind::random, 5000, {"-sp", "2"}}},
     .steps = {mail("mail1.txt", {"rand.p01", "rand.p02"}),
               mail("mail2.txt", {"rand.p03", "qso.7pl"}),
               mail("mail3.txt", kNotesParts),
               deliver({"old.p01", "old.p02"}),
               {.act = Act::zwirb,
                .args = {"/g"},
                .saidAlso = {extracting("MAIL1.TXT"), extracting("MAIL2.TXT"), extracting("MAIL3.TXT")},
                .decoded = {"RAND", "NOTES", "QSO"},
                .left = kRandParts + kNotesParts +
                        std::vector<std::string>{"qso.7pl", "old.p01", "old.p02", "mail1.txt", "mail2.txt",
                                                 "mail3.txt", "rand.bin", "notes.txt", "qso.txt"},
                .same = {"rand.bin", "notes.txt", "qso.txt"}}}},

    // A mail saved just before the run (a few clock ticks) is offered as any older one.
    {.name = "g_offers_a_mail_saved_just_before_the_run",
     .originals = {kRand},
     .steps = {{.act = Act::mail, .names = kRandParts, .mail = "mail.txt", .age = 0},
               {.act = Act::zwirb,
                .args = {"/g"},
                .said = {extracting("MAIL.TXT"), decoding("RAND")},
                .decoded = {"RAND"},
                .left = kRandParts + std::vector<std::string>{"mail.txt", "rand.bin"},
                .same = {"rand.bin"}}}},
    // Long-named mails are offered to /g as every other mail.
    {.name = "g_offers_long_named_mails",
     .originals = {kRand, kQso},
     .steps = {mail("DL1ABC-Nachricht-0001.txt", kRandParts),
               mail("Antwort von DL9XYZ.txt", {"qso.7pl"}),
               {.act = Act::zwirb,
                .args = {"/g"},
                .saidAlso = {extracting("DL1ABC~1.TXT"), extracting("ANTWOR~1.TXT")},
                .decoded = {"RAND", "QSO"},
                .left =
                    kRandParts + std::vector<std::string>{"qso.7pl", "DL1ABC-Nachricht-0001.txt",
                                                          "Antwort von DL9XYZ.txt", "rand.bin", "qso.txt"},
                .same = {"rand.bin", "qso.txt"}}}},

    // /k: the sources of the decodes go; a failed set, the mail and the decoded files stay.
    {.name = "k_deletes_the_sources_of_the_decodes",
     .originals = {kRand, kQso, kNotes},
     .steps = {deliver(kRandParts + std::vector<std::string>{"qso.7pl", "notes.p01", "notes.p02"}),
               {.act = Act::zwirb,
                .args = {"/k"},
                .said = {kDeleting},
                .saidAlso = {"Fehler beim Decodieren von NOTES.Pxx"},
                .decoded = {"RAND", "QSO"},
                .failed = {"NOTES"},
                .left = {"notes.p01", "notes.p02", "rand.bin", "qso.txt"},
                .same = {"rand.bin", "qso.txt"}}}},
    {.name = "k_after_extraction_keeps_the_mail",
     .originals = {kRand, kQso},
     .steps = {mail("mail.txt", kRandParts + std::vector<std::string>{"qso.7pl"}),
               {.act = Act::zwirb,
                .args = {"mail.txt", "/k"},
                .said = {extracting("mail.txt"), kDeleting},
                .decoded = {"RAND", "QSO"},
                .left = {"mail.txt", "rand.bin", "qso.txt"},
                .same = {"rand.bin", "qso.txt"}}}},
    // A decoded file that quotes a part (header line and all) is no source of its own decode.
    {.name = "k_keeps_a_decoded_mail_that_quotes_a_part",
     .originals = {{"log.pkt", Kind::quotingPart, 9000, {"-sp", "2"}}},
     .steps = {deliver({"log.p01", "log.p02"}),
               {.act = Act::zwirb,
                .args = {"/k"},
                .said = {decoding("LOG"), kDeleting},
                .decoded = {"LOG"},
                .left = {"log.pkt"},
                .same = {"log.pkt"}}}},
    // A failed single-part file keeps its file although a set of the same base name decoded.
    {.name = "k_keeps_a_failed_file_beside_a_decoded_set_of_its_base_name",
     .originals = {{"prog.bin", Kind::random, 9000, {"-sp", "2"}}, {"prog.txt", Kind::text, 2000, {}}},
     .steps = {deliver({"prog.p01", "prog.p02"}),
               stripped({"prog.7pl"}),
               {.act = Act::zwirb,
                .args = {"/k"},
                .saidAlso = {"Bit 8 fehlt - PROG.Pxx nicht decodierbar."},
                .decoded = {"PROG"},
                .failed = {"PROG"},
                .left = {"prog.7pl", "prog.bin"},
                .same = {"prog.bin"}}}},
    // A name that begins with "-" reaches the coder as a file, not as an option.
    {.name = "k_with_a_set_whose_name_begins_with_a_dash",
     .originals = {{"-k.bin", Kind::random, 9000, {"-sp", "2"}}},
     .steps = {deliver({"-k.p01", "-k.p02"}),
               {.act = Act::zwirb,
                .args = {"/k"},
                .said = {decoding("-K"), kDeleting},
                .decoded = {"-K"},
                .left = {"-k.bin"},
                .same = {"-k.bin"}}}},

    // The damaged transfer: a garbled line and a lost part. The coder decodes nothing while a
    // part is missing; with it, it leaves its error report, from which the sender's coder makes
    // the correction file; with that, zwirb -f corrects and decodes.
    {.name = "damaged_transfer_lost_part_then_correction",
     .originals = {{"foo.bin", Kind::random, 30000, {"-sp", "3"}}},
     .steps = {deliver({"foo.p01"}),
               garbled({"foo.p02"}),
               {.act = Act::zwirb,
                .said = {decoding("FOO"), "Fehler beim Decodieren von FOO.Pxx"},
                .failed = {"FOO"},
                .left = {"foo.p01", "foo.p02"}},
               deliver({"foo.p03"}),
               {.act = Act::zwirb,
                .said = {decoding("FOO"), "Decodierung von FOO.Pxx nicht erfolgreich."},
                .failed = {"FOO"},
                .left = {"foo.7ix", "foo.7mf", "foo.err", "foo.p01", "foo.p02", "foo.p03"}},
               atSender("foo.err"),
               deliver({"foo.cor"}),
               {.act = Act::zwirb,
                .args = {"-f"},
                // The correction writes the decoded file: the set counts as decoded by it, once.
                .said = {"Korrektur von FOO.Pxx mit FOO.COR"},
                .unsaid = {decoding("FOO")},
                .decoded = {"FOO"},
                .left = {"foo.bin", "foo.cor", "foo.err", "foo.p01", "foo.p02", "foo.p03"},
                .same = {"foo.bin"}}}},
    // The same with the coder's -sysop, which reports the lost part too: the correction file and
    // the lost part come together, and /k leaves the error report and the decoded file.
    {.name = "damaged_transfer_reported_over_the_lost_part",
     .originals = {{"foo.bin", Kind::random, 20000, {"-sb", "8000"}}},
     .steps = {deliver({"foo.p01"}),
               garbled({"foo.p02"}),
               {.act = Act::zwirb,
                .args = {"-sysop"},
                .said = {decoding("FOO"), "Decodierung von FOO.Pxx nicht erfolgreich."},
                .failed = {"FOO"},
                .left = {"foo.7ix", "foo.7mf", "foo.err", "foo.p01", "foo.p02"}},
               atSender("foo.err"),
               deliver({"foo.cor", "foo.p03"}),
               {.act = Act::zwirb,
                .args = {"-f", "/k"},
                .said = {"Korrektur von FOO.Pxx mit FOO.COR", kDeleting},
                .unsaid = {decoding("FOO")},
                .decoded = {"FOO"},
                .left = {"foo.bin", "foo.err"},
                .same = {"foo.bin"}}}},

    // ---- a mailbox worked every day ----
    // The second "/g /k" finds the same mail: nothing is extracted or decoded again, the decoded
    // files stay as they are.
    {.name = "second_g_k_over_the_worked_mailbox",
     .originals = {kRand, kQso},
     .steps = {mail("mail.txt", kRandParts + std::vector<std::string>{"qso.7pl"}),
               {.act = Act::zwirb,
                .args = {"/g", "/k"},
                .said = {extracting("MAIL.TXT"), kDeleting},
                .decoded = {"RAND", "QSO"},
                .left = {"mail.txt", "rand.bin", "qso.txt"},
                .same = {"rand.bin", "qso.txt"}},
               {.act = Act::zwirb,
                .args = {"/g", "/k"},
                .saidAlso = {"Unveränderte Mails übergangen: 1"},
                .unsaid = {extracting("MAIL.TXT"), decoding("RAND"), decoding("QSO")},
                .left = {"mail.txt", "rand.bin", "qso.txt"},
                .same = {"rand.bin", "qso.txt"},
                .reported = false}}},
    // A capture file the terminal program appends to: the old set in it was decoded before, the
    // new one is decoded, and the parts extracted again go.
    {.name = "capture_file_that_grows",
     .originals = {kRand, kQso},
     .steps = {mail("capture.txt", kRandParts),
               {.act = Act::zwirb,
                .args = {"/g", "/k"},
                .said = {extracting("CAPTURE.TXT"), decoding("RAND"), kDeleting},
                .decoded = {"RAND"},
                .left = {"capture.txt", "rand.bin"},
                .same = {"rand.bin"}},
               mail("capture.txt", kRandParts + std::vector<std::string>{"qso.7pl"}),
               {.act = Act::zwirb,
                .args = {"/g", "/k"},
                .said = {extracting("CAPTURE.TXT"), decoding("QSO"), kDeleting},
                .saidAlso = {"Schon früher decodiert, nicht noch einmal:"},
                .unsaid = {decoding("RAND")},
                .decoded = {"QSO"},
                .left = {"capture.txt", "rand.bin", "qso.txt"},
                .same = {"rand.bin", "qso.txt"}}}},
    // The sender's correction comes a day after the failed decode, in a mail: it is applied,
    // though the parts are old, and its decode writes the original.
    {.name = "late_correction_in_a_mail",
     .originals = {{"foo.bin", Kind::random, 30000, {"-sp", "3"}}},
     .steps = {deliver({"foo.p01", "foo.p03"}),
               garbled({"foo.p02"}),
               {.act = Act::zwirb,
                .said = {decoding("FOO"), "Decodierung von FOO.Pxx nicht erfolgreich."},
                .failed = {"FOO"},
                .left = {"foo.7ix", "foo.7mf", "foo.err", "foo.p01", "foo.p02", "foo.p03"}},
               atSender("foo.err"),
               mail("day2.txt", {"foo.cor"}),
               {.act = Act::zwirb,
                .args = {"day2.txt", "-f"},
                .said = {extracting("day2.txt"), "Korrektur von FOO.Pxx mit FOO.COR"},
                .unsaid = {"Keine Files zum Decodieren extrahiert !"},
                .decoded = {"FOO"},
                .left = {"day2.txt", "foo.bin", "foo.cor", "foo.err", "foo.p01", "foo.p02", "foo.p03"},
                .same = {"foo.bin"}}}},
    // A memory that cannot be read is said once and costs its work, never a file: the decoded
    // file carries the sender's stamp and length, so the set counts as decoded before.
    {.name = "damaged_memory",
     .originals = {kQso},
     .steps = {deliver({"qso.7pl"}),
               {.act = Act::zwirb, .decoded = {"QSO"}, .left = {"qso.7pl", "qso.txt"}, .same = {"qso.txt"}},
               forget(),
               {.act = Act::zwirb,
                .said = {"Das Gedächtnis dieses Verzeichnisses ist unlesbar, Zwirbelhut beginnt es neu."},
                .saidAlso = {"Schon früher decodiert, nicht noch einmal:"},
                .unsaid = {decoding("QSO")},
                .left = {"qso.7pl", "qso.txt"},
                .same = {"qso.txt"},
                .reported = false}}},
};

// ---- the sender's originals and the ways to the mailbox ----

std::string originalContent(const Original& original) {
    std::string content;
    if (original.kind == Kind::random) {
        std::seed_seq seed(original.name.begin(), original.name.end());
        std::mt19937 bytes(seed);
        while (static_cast<long>(content.size()) < original.size) {
            content += static_cast<char>(bytes() & 0xff);
        }
        return content;
    }
    if (original.kind == Kind::quotingPart) {
        content = "From: DL1ABC @ DB0ZZZ\nSubject: QSL\n\nAnbei die Karte:\n\n" +
                  partText("QSL.TXT", 1, 1, 560) + "\n73 de DL1ABC\n";
    }
    for (int qso = 1; static_cast<long>(content.size()) < original.size; ++qso) {
        char line[80];
        std::snprintf(line, sizeof line, "%04d 2026-12-22 %02d:%02d DL%dABC 14.074 FT8 -%02d dB 73\n", qso,
                      qso / 60 % 24, qso % 60, qso % 10, qso % 25);
        content += line;
    }
    return content.substr(0, static_cast<std::size_t>(original.size));
}

// One code line of the part, the sixth line, has two of its characters exchanged.
std::string garble(std::string part) {
    std::size_t line = 0;
    for (int i = 0; i < 5; ++i) line = part.find('\n', line) + 1;
    for (std::size_t at = line + 10; at + 1 < part.size() && part[at + 1] != '\n'; ++at) {
        if (part[at] != part[at + 1]) {
            std::swap(part[at], part[at + 1]);
            break;
        }
    }
    return part;
}

std::string stripEighthBit(std::string part) {
    for (char& c : part) c = static_cast<char>(c & 0x7f);
    return part;
}

// A mail as a mailbox saves it: BBS header lines, the parts between greetings, CR LF lines.
std::string mailOf(const std::vector<std::string>& parts) {
    std::string text =
        "From: DL1ABC @ DB0ZZZ.#BAY.DEU.EU\nTo: DL9XYZ @ DB0AAA.#BAY.DEU.EU\n"
        "Subject: 7PLUS-Files\nBID: 2612_DL1ABC\n"
        "R:261222/1940z @:DB0AAA.#BAY.DEU.EU [Augsburg] OpenBCM1.08\n"
        "R:261222/1938z @:DB0ZZZ.#BAY.DEU.EU [Muenchen] OpenBCM1.08\n\nHallo,\n\n";
    for (const std::string& part : parts) text += part + "\nBitte bestaetigen.\n\n";
    text += "73 de DL1ABC\n";
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
}

// ---- checks ----

struct Report {
    bool found = false;
    std::vector<std::string> decoded, failed;
};

// The closing report near the end of the output, when there is one.
Report reportAtEnd(const std::string& out) {
    Report found;
    const std::string head = "\nZwirbelhut-Statistik:\n";
    const std::size_t at = out.rfind(head);
    if (at == std::string::npos) return found;
    std::vector<std::string>* list = nullptr;
    std::size_t line = out.find('\n', at + head.size()) + 1;
    for (std::size_t end; (end = out.find('\n', line)) != std::string::npos; line = end + 1) {
        const std::string text = out.substr(line, end - line);
        if (text == "Erfolgreich decodiert:") list = &found.decoded;
        if (text == "Nicht decodierbare Files:") list = &found.failed;
        if (list != nullptr && text.size() > 6 && text.rfind("  ", 0) == 0 &&
            text.compare(text.size() - 4, 4, ".Pxx") == 0) {
            list->push_back(text.substr(2, text.size() - 6));
        }
    }
    // The findings (what the decodes wrote, what sets lack) may follow the report's lists.
    const std::string lists = report(found.decoded, found.failed);
    found.found = out.compare(at, lists.size(), lists) == 0;
    return found;
}

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

std::string coderPath() {
    const char* path = std::getenv("ZWIRB_TEST_7PLUS");
    return path != nullptr ? path : "";
}

class RealCoderTest : public ::testing::TestWithParam<RealRun> {
  protected:
    void SetUp() override {
        coder = coderPath();
        if (coder.empty()) {
            GTEST_SKIP() << "ZWIRB_TEST_7PLUS is unset; set it to a 7PLUS binary to run these";
        }
        ASSERT_EQ(coder[0], '/') << "ZWIRB_TEST_7PLUS must name the coder by an absolute path";
        ASSERT_EQ(access(coder.c_str(), X_OK), 0)
            << "ZWIRB_TEST_7PLUS=" << coder << " is not an executable file";
        sender = box.aux + "/sender";
        bin = box.aux + "/bin";
        fs::create_directory(sender);
        fs::create_directory(bin);
        fs::create_symlink(coder, bin + "/7plus");
    }

    // Encodes the original in its folder below the sender's, named as the coder sees a file
    // and no option.
    void encode(const Original& original) const {
        const fs::path path = fs::path(sender) / original.name;
        fs::create_directories(path.parent_path());
        writeFile(path.string(), originalContent(original));
        std::vector<std::string> args = {"./" + path.filename().string()};
        args.insert(args.end(), original.split.begin(), original.split.end());
        const Result made = runProgram(path.parent_path().string(), coder, args);
        ASSERT_EQ(made.status, 0) << made.out;
    }

    // A file delivered just now is followed by the run at once, as a script saves mail and runs zwirb.
    static void writeAt(const std::string& dir, const std::string& name, const std::string& content,
                        int age = kOld) {
        writeFile(dir + "/" + name, content, age);
    }

    std::string sent(const std::string& name) const {
        const std::string path = sender + "/" + name;
        EXPECT_TRUE(fs::exists(path)) << "the coder wrote no " << name;
        return fileContent(path);
    }

    void act(const Step& step) const {
        switch (step.act) {
            case Act::deliver:
            case Act::garbled:
            case Act::stripped:
                for (const std::string& entry : step.names) {
                    const std::size_t as = entry.find(" as ");
                    const std::string from = entry.substr(0, as);
                    const std::string to = as == std::string::npos ? from : entry.substr(as + 4);
                    std::string content = sent(from);
                    if (step.act == Act::garbled) content = garble(content);
                    if (step.act == Act::stripped) content = stripEighthBit(content);
                    writeAt(box.work, to, content, step.age);
                }
                break;
            case Act::mail: {
                std::vector<std::string> parts;
                for (const std::string& name : step.names) parts.push_back(sent(name));
                writeAt(box.work, step.mail, mailOf(parts), step.age);
                break;
            }
            case Act::sender: {
                const std::string& name = step.names[0];
                fs::copy_file(box.work + "/" + name, sender + "/" + name,
                              fs::copy_options::overwrite_existing);
                const Result made = runProgram(sender, coder, {name});
                EXPECT_EQ(made.status, 0) << made.out;
                break;
            }
            case Act::forget: {
                const fs::path folder = fs::path(box.aux) / ".local/state/zwirbelhut";
                ASSERT_TRUE(fs::is_directory(folder)) << "no state folder " << folder;
                for (const auto& entry : fs::directory_iterator(folder)) writeFile(entry.path(), "Unsinn\n");
                break;
            }
            case Act::zwirb:
                check(step);
                break;
        }
    }

    static int failures() {
        return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    }

    // Runs zwirb in the mailbox and checks the run against the step; zwirb's output is shown
    // once when anything differs.
    void check(const Step& step) const {
        const int failuresBefore = failures();
        RunSetup run;
        run.args = step.args;
        // The named coder comes first; the rest of the user's PATH lets a coder that is a
        // script find its interpreter.
        run.path = bin + ":" + userPath();
        const Result result = runPiped(box, run);
        ASSERT_FALSE(result.timedOut) << result.out;
        std::string rest;
        EXPECT_TRUE(splitBanner(result.out, &rest)) << result.out;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, step.status);
        std::size_t from = 0;
        for (const std::string& message : step.unsaid) {
            EXPECT_EQ(rest.find("\n" + message + "\n"), std::string::npos) << "said: " << message;
        }
        for (const std::string& message : step.said) {
            const std::size_t at = rest.find("\n" + message + "\n", from);
            EXPECT_TRUE(at != std::string::npos) << "not said (in this order): " << message;
            if (at != std::string::npos) from = at + message.size();
        }
        for (const std::string& message : step.saidAlso) {
            EXPECT_TRUE(rest.find("\n" + message + "\n") != std::string::npos) << "not said: " << message;
        }
        const Report report = reportAtEnd(rest);
        EXPECT_EQ(report.found, step.reported) << (step.reported ? "no closing report" : "a closing report");
        EXPECT_EQ(sorted(report.decoded), sorted(step.decoded));
        EXPECT_EQ(sorted(report.failed), sorted(step.failed));
        EXPECT_EQ(box.names(), sorted(step.left));
        for (const std::string& name : step.same) {
            const std::string received = box.work + "/" + fs::path(name).filename().string();
            if (!fs::exists(received)) {
                ADD_FAILURE() << received << " is not there";
            } else if (fileContent(received) != fileContent(sender + "/" + name)) {
                ADD_FAILURE() << received << " differs from its original";
            }
        }
        if (failures() > failuresBefore) { ADD_FAILURE() << "zwirb's output after the banner:\n" << rest; }
    }

    Sandbox box;
    std::string coder, sender, bin;
};

TEST_P(RealCoderTest, DeliveriesAndRuns) {
    const RealRun& c = GetParam();
    for (const Original& original : c.originals) { ASSERT_NO_FATAL_FAILURE(encode(original)); }
    for (const Step& step : c.steps) { ASSERT_NO_FATAL_FAILURE(act(step)); }
}

INSTANTIATE_TEST_SUITE_P(Tier, RealCoderTest, ::testing::ValuesIn(kRealRuns),
                         [](const auto& info) { return info.param.name; });

// ---- the promise of /k on random mailboxes, with the real coder ----
// Every decoded original stands byte for byte; nothing is deleted but the sources of what was
// decoded; every other file that was there is unchanged. The coder encodes each original;
// the mailbox gets whole sets, sets with a part lost or garbled, single-part files, stray parts
// of another upload of the same name, mails quoting parts, near misses of the extensions,
// originals named like parts, without an extension, or with long names. A failure names its
// seed; ZWIRB_PROPERTY_SEED=N runs that mailbox alone.

struct TierMailbox {
    std::map<std::string, std::string> files;      // name -> content, as delivered
    std::set<std::string> sources;                 // deletable when their set decodes
    std::map<std::string, std::string> originals;  // decoded name -> the original's bytes
};

class TierProperty : public ::testing::Test {
  protected:
    void SetUp() override {
        coder = coderPath();
        if (coder.empty()) GTEST_SKIP() << "ZWIRB_TEST_7PLUS is unset; set it to a 7PLUS binary to run these";
        ASSERT_EQ(access(coder.c_str(), X_OK), 0) << "ZWIRB_TEST_7PLUS=" << coder;
    }

    // Encodes content as NAME with the split options in a folder of its own; the files made.
    std::map<std::string, std::string> encode(const std::string& root, const std::string& name,
                                              const std::string& content,
                                              const std::vector<std::string>& split) {
        const std::string dir = root + "/" + std::to_string(made++);
        fs::create_directories(dir);
        writeFile(dir + "/" + name, content);
        std::vector<std::string> args = {name};
        args.insert(args.end(), split.begin(), split.end());
        const Result result = runProgram(dir, coder, args);
        EXPECT_EQ(result.status, 0) << result.out;
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string file = entry.path().filename().string();
            if (file != name) files[file] = fileContent(entry.path().string());
        }
        return files;
    }

    TierMailbox generate(unsigned seed, const std::string& root) {
        std::mt19937 rng(seed);
        auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        auto bytes = [&rng](int size) {
            std::string b;
            for (int i = 0; i < size; ++i) b += static_cast<char>(rng() & 0xff);
            return b;
        };
        TierMailbox box;
        const int items = 1 + pick(5);
        for (int item = 0; item < items; ++item) {
            const std::string tag = std::to_string(item);
            const int kind = pick(7);
            const int parts = kind == 2 ? 1 : 2 + pick(2);
            std::string name = "set" + tag + ".bin";
            // Named like a part past the set's own, as no sender could encode it otherwise.
            if (kind == 3) name = "log" + tag + ".p0" + std::to_string(parts + 1 + pick(9 - parts));
            if (kind == 4) name = "readme" + tag;
            if (kind == 5) name = "L" + tag + "_LongName.Data";
            if (kind == 2) name = "one" + tag + ".txt";
            const std::string content = bytes(kind == 2 ? 400 + pick(2000) : 9000 + pick(20000));
            std::map<std::string, std::string> files =
                encode(root, name, content,
                       parts == 1 ? std::vector<std::string>{}
                                  : std::vector<std::string>{"-sp", std::to_string(parts)});
            const int fault = kind == 0 ? pick(3) : 0;  // sets only: 0 whole, 1 a part lost, 2 a part garbled
            const std::string lost = fault == 1 ? (files.rbegin())->first : "";
            std::vector<std::string> present;
            for (auto& [file, text] : files) {
                if (file == lost) continue;
                box.files[file] = fault == 2 && file == files.rbegin()->first ? garble(text) : text;
                present.push_back(file);
            }
            if (fault == 0) {
                box.sources.insert(present.begin(), present.end());
                box.originals[name] = content;
            }
            if (kind == 0 && pick(2) == 0) {
                // A stray last part of another upload under the same name.
                std::map<std::string, std::string> other =
                    encode(root, name, bytes(9000), {"-sp", std::to_string(parts + 1)});
                box.files[other.rbegin()->first] = other.rbegin()->second;
            }
            if (kind == 6) {
                // A mail quoting a part of another set, and near misses of a part's extension.
                box.files["mail" + tag + ".txt"] = "From: DL1ABC\n\n" + files.begin()->second;
                const char* misses[] = {".p0", ".p1", ".7p", ".p001", ".pg1"};
                std::string base = files.begin()->first.substr(0, files.begin()->first.find('.'));
                box.files[base + misses[pick(5)]] = files.begin()->second;
                for (const std::string& file : present) {
                    box.files.erase(file);
                    box.sources.erase(file);
                }
                box.originals.erase(name);
            }
        }
        return box;
    }

    std::string check(unsigned seed) {
        Sandbox mailbox;
        const std::string bin = mailbox.aux + "/bin";
        fs::create_directory(bin);
        fs::create_symlink(coder, bin + "/7plus");
        const TierMailbox box = generate(seed, mailbox.aux + "/sender");
        for (const auto& [name, content] : box.files) writeFile(mailbox.work + "/" + name, content);
        RunSetup run;
        run.args = {"/k"};
        run.path = bin + ":" + userPath();  // as in every tier run: a coder may be a script
        const Result result = runPiped(mailbox, run);
        if (result.timedOut) return "the run did not end";
        std::string broken;
        std::set<std::string> sources;
        for (const std::string& name : box.sources) {
            if (box.originals.count(name) == 0) sources.insert(name);
        }
        for (const auto& [name, content] : box.files) {
            const bool gone = !fs::exists(mailbox.work + "/" + name);
            if (gone && sources.count(name) == 0) broken += "deleted, no source of a decode: " + name + "\n";
            if (!gone && box.originals.count(name) == 0 &&
                fileContent(mailbox.work + "/" + name) != content) {
                broken += "changed: " + name + "\n";
            }
        }
        for (const auto& [name, content] : box.originals) {
            if (fileContent(mailbox.work + "/" + name) != content)
                broken += "decoded original not as sent: " + name + "\n";
        }
        return broken.empty() ? "" : broken + result.out;
    }

    std::string coder;
    int made = 0;
};

TEST_F(TierProperty, KDeletesExactlyTheSourcesOfWhatWasDecoded) {
    unsigned first = 1;
    int count = 150;
    if (const char* seed = std::getenv("ZWIRB_PROPERTY_SEED")) {
        first = static_cast<unsigned>(std::strtoul(seed, nullptr, 10));
        count = 1;
    }
    for (int i = 0; i < count; ++i) {
        const unsigned seed = first + static_cast<unsigned>(i);
        const std::string broken = check(seed);
        ASSERT_EQ(broken, "") << "seed " << seed << " (ZWIRB_PROPERTY_SEED=" << seed << " runs it alone)";
    }
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// ---- a full disk, with the real coder ----
// On a file system too small for the whole original the coder still ends with 0; the short
// original is no decode: the parts stay, the short file goes, and "/k" deletes nothing. Needs a
// small tmpfs, so root; skips with the reason otherwise.
TEST(FullDisk, AShortOriginalKeepsItsSources) {
    const std::string coder = coderPath();
    if (coder.empty()) GTEST_SKIP() << "ZWIRB_TEST_7PLUS is unset; set it to a 7PLUS binary to run these";
    if (geteuid() != 0) GTEST_SKIP() << "a small tmpfs needs root";
    Sandbox box;
    const std::string sender = box.aux + "/sender";
    fs::create_directories(sender);
    std::mt19937 rng(7);
    std::string content;
    while (content.size() < 30000) content += static_cast<char>(rng() & 0xff);
    writeFile(sender + "/orig.bin", content);
    ASSERT_EQ(runProgram(sender, coder, {"orig.bin", "-sp", "3"}).status, 0);
    // Room for the three parts and the beginning of the original, not for all of it.
    if (mount("tmpfs", box.work.c_str(), "tmpfs", 0, "size=62k") != 0) {
        GTEST_SKIP() << "no tmpfs could be mounted: " << std::strerror(errno);
    }
    for (const char* part : {"orig.p01", "orig.p02", "orig.p03"}) {
        writeFile(box.work + "/" + part, fileContent(sender + "/" + part));
    }
    const std::string bin = box.aux + "/bin";
    fs::create_directories(bin);
    fs::create_symlink(coder, bin + "/7plus");
    RunSetup run;
    run.args = {"/k"};
    run.path = bin + ":" + userPath();
    const Result result = runPiped(box, run);
    const std::vector<std::string> left = box.names();
    umount2(box.work.c_str(), MNT_DETACH);
    ASSERT_FALSE(result.timedOut) << result.out;
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_NE(result.out.find("ist kürzer als das Original"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Gelöschte Quellfiles"), std::string::npos) << result.out;
    for (const char* part : {"orig.p01", "orig.p02", "orig.p03"}) {
        EXPECT_NE(std::find(left.begin(), left.end(), part), left.end()) << part << " was deleted\n"
                                                                         << result.out;
    }
    EXPECT_EQ(std::find(left.begin(), left.end(), "orig.bin"), left.end()) << "the short original stays";
}

}  // namespace
// ---- a watch fed by a seeded writer, with the real coder ----
// The arrival test of the suite (watch_arrivals.h) with sets the real coder encodes: random bytes
// split into parts as a sender splits them, mailed, captured, dropped part by part. A coder that
// fails on what it is given fails the test. ZWIRB_TEST_SEED=N repeats a seed.

class TierWatch : public ::testing::TestWithParam<unsigned> {
  protected:
    void SetUp() override {
        coder = coderPath();
        if (coder.empty()) GTEST_SKIP() << "ZWIRB_TEST_7PLUS is unset; set it to a 7PLUS binary to run these";
        ASSERT_EQ(access(coder.c_str(), X_OK), 0) << "ZWIRB_TEST_7PLUS=" << coder;
        std::string pattern = (fs::temp_directory_path() / "zwirb-tier-watch-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directory(root + "/bin");
        // The coder, with each call logged as the stand-in logs it.
        const std::string wrapper = root + "/bin/7plus";
        writeFile(wrapper,
                  "#!/bin/sh\n{ printf '%s' \"$PWD\"; for a in \"$@\"; do printf '\\t%s' \"$a\"; done; "
                  "printf '\\n'; } >> \"$ZWIRB_STANDIN_LOG\"\nexec " +
                      coder + " \"$@\"\n",
                  0);
        chmod(wrapper.c_str(), 0755);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!root.empty()) fs::remove_all(root, ignored);
    }

    SentSet encode(const std::string& base, int size, int parts, std::mt19937& rng) {
        const std::string dir = root + "/sender/" + base;
        fs::create_directories(dir);
        SentSet set{base + ".bin", "", {}};
        for (int i = 0; i < size * 4; ++i) set.bytes += static_cast<char>(rng() & 0xff);
        writeFile(dir + "/" + set.original, set.bytes);
        std::vector<std::string> args = {set.original};
        if (parts > 1) args.insert(args.end(), {"-sp", std::to_string(parts)});
        const Result made = runProgram(dir, coder, args);
        EXPECT_EQ(made.status, 0) << made.out;
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name != set.original) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) set.parts.emplace_back(name, fileContent(dir + "/" + name));
        return set;
    }

    std::string coder;
    std::string root;
};

TEST_P(TierWatch, EverySetCompleteAtTheEndIsDecodedOnceAndNothingElseIsTouched) {
    ArrivalCoder arrivals{[this](const std::string& base, int size, int parts, std::mt19937& rng) {
                              return encode(base, size, parts, rng);
                          },
                          false,
                          {"nicht erfolgreich", "Fehler beim Decodieren", "Fehler beim Korrigieren"}};
    RunSetup run;
    run.path = root + "/bin:" + userPath();
    checkArrivals(GetParam(), arrivals, run);
}

std::vector<unsigned> tierSeeds() {
    if (const char* seed = std::getenv("ZWIRB_TEST_SEED")) return {static_cast<unsigned>(std::atoi(seed))};
    return {7, 19};
}

INSTANTIATE_TEST_SUITE_P(Tier, TierWatch, ::testing::ValuesIn(tierSeeds()));

}  // namespace e2e
