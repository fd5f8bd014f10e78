// Whole runs of the built zwirb.exe under Wine, with the Windows stand-in 7PLUS.EXE alone on
// PATH: one table of directories, command lines, decoder scripts and keys (a redirected input),
// each checked for the exact output after the banner (every line end CR LF), the exit status,
// the decoder's calls and the files left. Long names appear under the program's aliases while
// the decoder gets the real names; the runs past the bound of the aliases use a build with room
// for two. Off a console no attribute changes, so the expected texts hold none.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support.h"
#include "tests/expected_help.h"

namespace {

using win_test::partText;
using win_test::scriptedPart;
using win_test::TempDir;

// The paths are worked out before main, when this file's constants are initialised in the order
// they stand. Later tables build their texts from them, so they have to stay above those tables.
const std::string zwirb = win_test::besideTest(ZWIRB_EXE_RELATIVE);
const std::string zwirbSmallRoom = win_test::besideTest("zwirb_small_room.exe");
// It does two jobs: it becomes the whole PATH of the runs, so no other 7PLUS.EXE can be picked up,
// and it is part of an expected text in the row version_names_the_decoder_on_path. It must
// therefore be initialised before runs.
const std::string standinDir = win_test::besideTest("standin-bin");

// The line end in front gives the blank line between messages: msg("a") + msg("b") is
// "\na\n\nb\n". A text that follows a message must not bring a blank line of its own as well.
std::string msg(const std::string& text) { return "\n" + text + "\n"; }
std::string coder(const std::string& args) { return "7plus stand-in: " + args + "\n"; }
// Expected where a script sets the exit code. The code is printed as an unsigned decimal number,
// so 0xC000013A in a script appears as 3221225786 and 0xC0000005 as 3221225477.
std::string ended(const std::string& code) { return "  exit " + code + "\n"; }
std::string wrote(const std::string& name) { return "  written: " + name + "\n"; }
// The base is the one the program shows, in capitals or as an alias (FOO, LOGBOO~1), while the
// coder line after it carries the real file name.
std::string decoding(const std::string& base) { return msg("Decodieren von " + base + ".Pxx"); }
// Whole strings are repeated, not single chars, because the rule under the heading is drawn with
// "═", which takes several bytes in UTF-8. An n of zero or less gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; i++) out += s;
    return out;
}
// Both headings are expected even when their lists are empty, so report({}, {}) is the text of a
// run stopped by the user. The rule is 21 signs long, the length of "Zwirbelhut-Statistik:".
std::string report(const std::vector<std::string>& decoded, const std::vector<std::string>& failed) {
    auto list = [](const std::vector<std::string>& names) {
        std::string lines;
        for (const std::string& name : names) lines += "  " + name + ".Pxx\n";
        return lines;
    };
    return "\nZwirbelhut-Statistik:\n" + repeat("═", 21) + "\nErfolgreich decodiert:\n" + list(decoded) +
           "\nNicht decodierbare Files:\n" + list(failed) + "\n";
}
// The findings after the report: a section's heading, its lines, a blank line; the files the
// decodes wrote, the sets that could not be decoded, and what "/k" deleted.
std::string findings(const std::string& heading, const std::vector<std::string>& lines) {
    // With heading "H:" and lines {"a", "b"} the result is "H:\n  a\n  b\n\n". An empty list would
    // still give the heading and the blank line.
    std::string out = heading + "\n";
    for (const std::string& line : lines) out += "  " + line + "\n";
    return out + "\n";
}
// A run that wrote nothing shows no such section at all, so its row leaves this call out instead
// of passing an empty list. Lines read "FOO.Pxx: FOO.BIN": the set as shown, then the file it
// gave.
std::string filesWritten(const std::vector<std::string>& lines) {
    return findings("Geschriebene Files:", lines);
}
// A line gives the original's name and how many of its parts are there. "2 von 2 Teilen" is no
// contradiction: a set with all its parts is listed too when its decode failed.
std::string incomplete(const std::vector<std::string>& lines) {
    return findings("Unvollständige oder beschädigte Sets:", lines);
}
// The count takes in correction files: for the mixed set it is 3, two parts and foo.cor. No blank
// line follows, and a run whose cleanup removed nothing shows no count.
std::string deleted(int count) { return "Gelöschte Quellfiles: " + std::to_string(count) + "\n"; }
// Expected after the last decode and before the report. It comes with "/k" even if no decode
// succeeded, and it is the last text on standard output when a write-protected source ends the
// run.
const std::string cleanUp = msg("Erfolgreich decodierte Quellfiles werden gelöscht.");
const std::string tooMany = msg("Zu viele Files mit langem Namen, weitere werden übergangen !");
// The question leaves the cursor on its line and a redirected answer is not echoed, so the rows
// add the "\n" that follows the answer themselves.
const std::string abortQuestion = "\n\nZwirbelhut abbrechen [J/N] ?\a";
const std::string nothingFound = "Keine 7Plus-Files gefunden !\a\nHilfe mit ZWIRB -h\n";

// A file laid into the directory before the run. The name keeps its exact spelling, since the rows
// check that capitals, blanks and letters beyond ASCII reach the decoder unchanged.
struct FileSpec {
    std::string name;
    std::string content;
    bool readOnly = false;
};
// The file's name and the name of the original in its header are separate: "LogBook_2024.p01" can
// hold part 1 of 2 of LOGBOOK.BIN, and LOGBOOK.BIN is what a decode leaves. The defaults make a
// complete set of one file.
FileSpec part(const std::string& name, const std::string& original, int number = 1, int count = 1) {
    return {name, partText(original, number, count)};
}
// The second line names the original to be corrected, which is how foo.cor finds its way to the
// set holding FOO.BIN. The content is not enough: the same text under the name x.corrupt has to be
// left alone.
FileSpec correction(const std::string& name, const std::string& target) {
    return {name, " go_text. " + name + "\r\n7PLUS correction: " + target + " 6000 021 [x]\r\n"};
}
// The default content has no 7PLUS header, so such a file is a possible mail at most, never a
// part.
FileSpec text(const std::string& name, const std::string& content = "Hallo\r\n") { return {name, content}; }
// The spec is taken and returned by value, so the call can wrap part(...) inside a table row.
FileSpec protectedFile(FileSpec f) {
    f.readOnly = true;
    return f;
}

// One row of the table. The rows use designated initialisers, which must follow the order of the
// fields here, so a field moved or inserted has to be matched in the rows. The defaults let a row
// name just what it needs; out and status have none and are to be given by every row.
struct WholeRun {
    std::string name;
    std::vector<std::string> args = {};  // each quoted on the command line where it needs it
    std::vector<FileSpec> files = {};
    // A line starts with the first argument of the call it applies to, then the action: "foo.p01
    // exit 11". Several lines for one argument are carried out in order, such as two writes and
    // then an exit. The argument is the name the decoder gets, never the alias.
    std::string script = {};  // the stand-in's script; {work} is filled in
    // Empty means the input ends at once, so a row whose run asks a question needs an answer here.
    // Without one the run shows "^C" and ends with 255, as end_of_input_at_a_question checks.
    std::string input = {};   // standard input
    std::string out;          // expected output after the banner, LF for CR LF
    // Unsigned and 32 bits wide, like the exit code of a Windows process.
    DWORD status;
    // The order counts, as the list is compared as a whole: a correction has to come before the
    // decode of its set. Empty means that the decoder must not be called.
    std::vector<std::string> calls = {};  // "ARG|ARG" per decoder call
    // Any order will do, the test sorts the names. The list has to be complete: a file left over,
    // such as a link or a lock file, fails the run just as a missing one does.
    std::vector<std::string> left = {};   // files in the directory afterwards
    // The copied 7PLUS.EXE lies among the files, so such a row has to name it in left.
    bool decoderHere = false;             // 7PLUS.EXE in the current directory, PATH empty
    // Compared in every row, so the empty default asserts that nothing is written to standard
    // error.
    std::string err = "";                 // expected standard error
    bool smallRoom = false;               // the program with room for two aliased files only
};

// It holds no part itself. The parts come from the script, which stands for what the coder would
// extract.
const std::string mail = "From DL1XYZ\r\nSubject: Logbuch\r\n\r\n";
// The first two lines answer the extraction call for the mail, the last one the decode call for
// the first part. The output is written as logbook.bin in small letters, while the findings are
// expected to name it LOGBOOK.BIN, as the header does.
const std::string extractLogBook =
    "DL1ABC-Nachricht-0001.txt write LogBook_2024.p01 " + scriptedPart("LOGBOOK.BIN", 1, 2) +
    "\nDL1ABC-Nachricht-0001.txt write LogBook_2024.p02 " + scriptedPart("LOGBOOK.BIN", 2, 2) +
    // The original, as long as its header line says.
    "\nLogBook_2024.p01 write logbook.bin " + std::string(6000, '7') + "\n";
// Both parts share the alias base LOGBOO~1, so they must be seen as one set. The third file has a
// long name too but belongs to no set, and "/k" has to leave it.
const std::vector<FileSpec> longNamedSet = {part("LogBook_2024.p01", "LOGBOOK.BIN", 1, 2),
                                            part("LogBook_2024.p02", "LOGBOOK.BIN", 2, 2),
                                            text("Notizen zum Logbuch")};

// The three names differ in case, yet they form one set FOO: the correction is applied first, then
// one decode starts from Foo.P01 and takes in Foo.P02.
const std::vector<FileSpec> mixedSet = {part("Foo.P01", "FOO.BIN", 1, 2), part("Foo.P02", "FOO.BIN", 2, 2),
                                        correction("foo.cor", "FOO.BIN")};

// Each row becomes a test of its own under its name, so names must be unique and made of letters,
// digits and underscores. The texts follow the order of a run: extraction, corrections, decodes,
// cleanup, report, findings, count of deleted files. A run that ends early simply stops in this
// order: k_stops_at_a_write_protected_source expects nothing after the cleanup message, then
// status 5 and the runtime error on standard error.
const WholeRun runs[] = {
    {.name = "mixed_case_set_corrected_and_decoded_by_real_names",
     .files = mixedSet,
     .out = msg("Korrektur von FOO.Pxx mit FOO.COR") + coder("foo.cor") + decoding("FOO") + coder("Foo.P01") +
            report({"FOO"}, {}) + filesWritten({"FOO.Pxx: FOO.BIN"}),
     .status = 0,
     .calls = {"foo.cor", "Foo.P01"},
     .left = {"FOO.BIN", "Foo.P01", "Foo.P02", "foo.cor"}},
    {.name = "k_deletes_the_sources_by_their_real_names",
     .args = {"/k"},
     .files = mixedSet,
     .out = msg("Korrektur von FOO.Pxx mit FOO.COR") + coder("foo.cor") + decoding("FOO") + coder("Foo.P01") +
            msg("Erfolgreich decodierte Quellfiles werden gelöscht.") + report({"FOO"}, {}) +
            filesWritten({"FOO.Pxx: FOO.BIN"}) + deleted(3),
     .status = 0,
     .calls = {"foo.cor", "Foo.P01"},
     .left = {"FOO.BIN"}},
    {.name = "k_stops_at_a_write_protected_source",
     .args = {"/k"},
     .files = {protectedFile(part("foo.p01", "FOO.BIN"))},
     .out = decoding("FOO") + coder("foo.p01") + msg("Erfolgreich decodierte Quellfiles werden gelöscht."),
     .status = 5,
     .calls = {"foo.p01"},
     .left = {"FOO.BIN", "foo.p01"},
     .decoderHere = false,
     .err = "Runtime error 005 at cleanupPhase.\n"},
    {.name = "a_source_name_with_blanks_is_one_argument",
     .args = {"\"my mail.txt\""},
     .files = {text("my mail.txt")},
     .out = msg("Extrahieren von 7Plus-Files aus my mail.txt") + coder("my mail.txt -x") +
            msg("Keine Files zum Decodieren extrahiert !"),
     .status = 0,
     .calls = {"my mail.txt|-x"},
     .left = {"my mail.txt"}},
    {.name = "a_source_name_beyond_ascii",
     .args = {"Grüße.txt", "-y"},
     .files = {text("Grüße.txt")},
     .out = msg("Extrahieren von 7Plus-Files aus Grüße.txt") + coder("Grüße.txt -x -y") +
            msg("Keine Files zum Decodieren extrahiert !"),
     .status = 0,
     .calls = {"Grüße.txt|-x|-y"},
     .left = {"Grüße.txt"}},
    {.name = "a_source_as_full_path",
     .args = {"{work}\\mail.txt"},
     .files = {text("mail.txt")},
     .out = msg("Extrahieren von 7Plus-Files aus {work}\\mail.txt") + coder("{work}\\mail.txt -x") +
            msg("Keine Files zum Decodieren extrahiert !"),
     .status = 0,
     .calls = {"{work}\\mail.txt|-x"},
     .left = {"mail.txt"}},
    {.name = "a_name_like_an_option_gets_dot_backslash",
     .files = {part("-dash.p01", "DASH.BIN")},
     .out = decoding("-DASH") + coder(".\\-dash.p01") + report({"-DASH"}, {}) +
            filesWritten({"-DASH.Pxx: DASH.BIN"}),
     .status = 0,
     .calls = {".\\-dash.p01"},
     .left = {"-dash.p01", "DASH.BIN"}},
    {.name = "a_long_named_set_decoded_and_deleted_under_its_alias",
     .args = {"/k"},
     .files = longNamedSet,
     .out = decoding("LOGBOO~1") + coder("LogBook_2024.p01") + cleanUp + report({"LOGBOO~1"}, {}) +
            filesWritten({"LOGBOO~1.Pxx: LOGBOOK.BIN"}) + deleted(2),
     .status = 0,
     .calls = {"LogBook_2024.p01"},
     .left = {"LOGBOOK.BIN", "Notizen zum Logbuch"}},
    {.name = "a_long_named_mail_offered_by_g",
     .args = {"/g"},
     .files = {text("DL1ABC-Nachricht-0001.txt", mail)},
     .script = extractLogBook,
     .out = msg("Extrahieren von 7Plus-Files aus DL1ABC~1.TXT") + coder("DL1ABC-Nachricht-0001.txt -x") +
            wrote("LogBook_2024.p01") + wrote("LogBook_2024.p02") + decoding("LOGBOO~1") +
            coder("LogBook_2024.p01") + wrote("logbook.bin") + report({"LOGBOO~1"}, {}) +
            filesWritten({"LOGBOO~1.Pxx: LOGBOOK.BIN"}),
     .status = 0,
     .calls = {"DL1ABC-Nachricht-0001.txt|-x", "LogBook_2024.p01"},
     .left = {"DL1ABC-Nachricht-0001.txt", "LogBook_2024.p01", "LogBook_2024.p02", "logbook.bin"}},
    {.name = "a_long_named_mail_offered_by_s",
     .args = {"/s"},
     .files = {text("DL1ABC-Nachricht-0001.txt", mail)},
     .script = extractLogBook,
     .input = "j",
     .out = "\nDL1ABC~1.TXT extrahieren [J/N/Esc] ?" + msg("Extrahieren von 7Plus-Files aus DL1ABC~1.TXT") +
            coder("DL1ABC-Nachricht-0001.txt -x") + wrote("LogBook_2024.p01") + wrote("LogBook_2024.p02") +
            decoding("LOGBOO~1") + coder("LogBook_2024.p01") + wrote("logbook.bin") +
            report({"LOGBOO~1"}, {}) + filesWritten({"LOGBOO~1.Pxx: LOGBOOK.BIN"}),
     .status = 0,
     .calls = {"DL1ABC-Nachricht-0001.txt|-x", "LogBook_2024.p01"},
     .left = {"DL1ABC-Nachricht-0001.txt", "LogBook_2024.p01", "LogBook_2024.p02", "logbook.bin"}},
    // Past the room for aliases the files that need one are passed over, said once; the set with
    // an 8.3 name is decoded and only its own files are deleted.
    {.name = "past_the_room_for_aliases",
     .args = {"/k"},
     .files = {text("Langer-Name-1.txt"), text("Langer-Name-2.txt"), text("Langer-Name-3.txt"),
               part("LOG.P01", "LOG.BIN", 1, 2), part("log.p02", "LOG.BIN", 2, 2)},
     .out = tooMany + decoding("LOG") + coder("LOG.P01") + cleanUp + report({"LOG"}, {}) +
            filesWritten({"LOG.Pxx: LOG.BIN"}) + deleted(2),
     .status = 0,
     .calls = {"LOG.P01"},
     .left = {"LOG.BIN", "Langer-Name-1.txt", "Langer-Name-2.txt", "Langer-Name-3.txt"},
     .decoderHere = false,
     .smallRoom = true},
    // A file whose name the ANSI code page cannot carry reaches 7PLUS.EXE through hard links of
    // the program's own form beside it, spelled as the coder spells them; the messages name the
    // real files, and no link stays. The mail here holds a part, which its extraction copies out
    // through the link.
    {.name = "a_mail_beyond_the_code_page_goes_through_a_link",
     .args = {"Сообщение.txt"},
     .files = {{"Сообщение.txt", partText("QSO.TXT")}},
     .script = "ZWIRB$00.txt copy qso.7pl ZWIRB$00.txt\n",
     .out = msg("Extrahieren von 7Plus-Files aus Сообщение.txt") + coder("ZWIRB$00.txt -x") +
            wrote("qso.7pl") + decoding("QSO") + coder("qso.7pl") + report({"QSO"}, {}) +
            filesWritten({"QSO.7PL: QSO.TXT"}),
     .status = 0,
     .calls = {"ZWIRB$00.txt|-x", "qso.7pl"},
     .left = {"QSO.TXT", "qso.7pl", "Сообщение.txt"}},
    // The coder opens the second part under the link's base; /k deletes the real parts.
    {.name = "a_set_beyond_the_code_page_goes_through_links",
     .args = {"/k"},
     .files = {part("Отчёт.p01", "OTCHET.BIN", 1, 2), part("Отчёт.p02", "OTCHET.BIN", 2, 2)},
     .out = decoding("_____~1") + coder("ZWIRB$00.p01") + cleanUp + report({"_____~1"}, {}) +
            filesWritten({"_____~1.Pxx: OTCHET.BIN"}) + deleted(2),
     .status = 0,
     .calls = {"ZWIRB$00.p01"},
     .left = {"OTCHET.BIN"}},
    // A single-part file goes through a link, and its correction file beside it, which the coder
    // here copies out to show that it reached it.
    {.name = "a_single_part_file_beyond_the_code_page_goes_through_links_with_its_correction",
     .args = {"/k"},
     .files = {part("Отчёт.7pl", "OTCHET.BIN"), correction("Отчёт.cor", "OTCHET.BIN")},
     .script = "ZWIRB$00.7pl copy seen.txt ZWIRB$00.cor\nZWIRB$00.7pl write OTCHET.BIN " +
               std::string(6000, '7') + "\n",
     .out = decoding("_____~1") + coder("ZWIRB$00.7pl") + wrote("seen.txt") + wrote("OTCHET.BIN") + cleanUp +
            report({"_____~1"}, {}) + filesWritten({"_____~1.7PL: OTCHET.BIN"}) + deleted(2),
     .status = 0,
     .calls = {"ZWIRB$00.7pl"},
     .left = {"OTCHET.BIN", "seen.txt"}},
    // A correction file is never linked (the coder would take up the metafile of the link's
    // base), nor a file named with a directory part: each is passed over, named as shown.
    {.name = "a_correction_file_beyond_the_code_page_is_passed_over",
     .files = {part("foo.p01", "FOO.BIN"), correction("Отчёт.cor", "FOO.BIN")},
     .out = msg("Name für 7PLUS nicht lesbar, übergangen: _____~1.COR") + decoding("FOO") + coder("foo.p01") +
            report({"FOO"}, {}) + filesWritten({"FOO.Pxx: FOO.BIN"}),
     .status = 0,
     .calls = {"foo.p01"},
     .left = {"FOO.BIN", "foo.p01", "Отчёт.cor"}},
    {.name = "a_mail_beyond_the_code_page_named_by_its_path_is_passed_over",
     .args = {"{work}\\Сообщение.txt"},
     .files = {text("Сообщение.txt")},
     .out = msg("Name für 7PLUS nicht lesbar, übergangen: {work}\\Сообщение.txt") +
            msg("Keine Files zum Decodieren extrahiert !"),
     .status = 0,
     .left = {"Сообщение.txt"}},
    // A link shares the read-only attribute of its file; it goes all the same, the file keeps it.
    {.name = "links_of_write_protected_parts_go_and_the_parts_stay_protected",
     .args = {"/k"},
     .files = {protectedFile(part("Отчёт.p01", "OTCHET.BIN", 1, 2)),
               protectedFile(part("Отчёт.p02", "OTCHET.BIN", 2, 2))},
     .out = decoding("_____~1") + coder("ZWIRB$00.p01") + cleanUp,
     .status = 5,
     .calls = {"ZWIRB$00.p01"},
     .left = {"OTCHET.BIN", "Отчёт.p01", "Отчёт.p02"},
     .decoderHere = false,
     .err = "Runtime error 005 at cleanupPhase.\n"},
    // What the coder writes under the links' base goes to the set's own base.
    {.name = "a_failed_decode_beyond_the_code_page_leaves_its_error_report_under_the_real_base",
     .args = {"/k"},
     .files = {part("Отчёт.p01", "OTCHET.BIN", 1, 2), part("Отчёт.p02", "OTCHET.BIN", 2, 2)},
     .script =
         "ZWIRB$00.p01 write ZWIRB$00.err  go_text. OTCHET.ERR\\n7PLUS error report: OTCHET.BIN 0006000\n"
         "ZWIRB$00.p01 write ZWIRB$00.7mf metafile\nZWIRB$00.p01 exit 11\n",
     .out = decoding("_____~1") + coder("ZWIRB$00.p01") + wrote("ZWIRB$00.err") + wrote("ZWIRB$00.7mf") +
            ended("11") + msg("Decodierung von _____~1.Pxx nicht erfolgreich.") + cleanUp +
            report({}, {"_____~1"}) + incomplete({"OTCHET.BIN: 2 von 2 Teilen"}),
     .status = 0,
     .calls = {"ZWIRB$00.p01"},
     .left = {"Отчёт.7mf", "Отчёт.err", "Отчёт.p01", "Отчёт.p02"}},
    {.name = "no_correction_through_a_short_name",
     .files = {correction("x.corrupt", "FOO.BIN"), part("foo.p01", "FOO.BIN")},
     .out = decoding("FOO") + coder("foo.p01") + report({"FOO"}, {}) + filesWritten({"FOO.Pxx: FOO.BIN"}),
     .status = 0,
     .calls = {"foo.p01"},
     .left = {"FOO.BIN", "foo.p01", "x.corrupt"}},
    {.name = "decoder_in_the_current_directory",
     .files = {part("foo.p01", "FOO.BIN")},
     .out = decoding("FOO") + coder("foo.p01") + report({"FOO"}, {}) + filesWritten({"FOO.Pxx: FOO.BIN"}),
     .status = 0,
     .calls = {"foo.p01"},
     .left = {"7PLUS.EXE", "FOO.BIN", "foo.p01"},
     .decoderHere = true},
    {.name = "options_as_words",
     .args = {"-f", "-y"},
     .files = {part("foo.p01", "FOO.BIN")},
     .out =
         decoding("FOO") + coder("foo.p01 -f -y") + report({"FOO"}, {}) + filesWritten({"FOO.Pxx: FOO.BIN"}),
     .status = 0,
     .calls = {"foo.p01|-f|-y"},
     .left = {"FOO.BIN", "foo.p01"}},
    {.name = "slash_letters_are_options",
     .args = {"/gak"},
     .files = {text("notes.txt")},
     .out = msg("Extrahieren von 7Plus-Files aus NOTES.TXT") + coder("notes.txt -x") +
            msg("Keine Files zum Decodieren extrahiert !"),
     .status = 0,
     .calls = {"notes.txt|-x"},
     .left = {"notes.txt"}},
    {.name = "nothing_to_do",
     .files = {text("notes.txt")},
     .out = nothingFound,
     .status = 0,
     .left = {"notes.txt"}},
    {.name = "help", .args = {"-h"}, .out = expectedHelpFor("ZWIRB"), .status = 0},
    // The licence and the 7PLUS.EXE a run would start, named in full where it lies in the current
    // directory; nothing else is done.
    {.name = "version_names_the_decoder_on_path",
     .args = {"--version"},
     .files = {part("foo.p01", "FOO.BIN")},
     .out = "Lizenz: MIT\n7PLUS-Decoder: " + standinDir + "\\7PLUS.EXE\n",
     .status = 0,
     .left = {"foo.p01"}},
    {.name = "version_names_the_decoder_here",
     .args = {"--version"},
     .files = {part("foo.p01", "FOO.BIN")},
     .out = "Lizenz: MIT\n7PLUS-Decoder: {work}\\7PLUS.EXE\n",
     .status = 0,
     .left = {"7PLUS.EXE", "foo.p01"},
     .decoderHere = true},

    // ---- how the decoder ended ----
    {.name = "exit_code_of_the_break_key_asks_to_stop_n",
     .files = {part("foo.p01", "FOO.BIN")},
     .script = "foo.p01 exit 0xC000013A\n",
     .input = "n",
     .out = decoding("FOO") + coder("foo.p01") + ended("3221225786") + abortQuestion + "\n" +
            report({}, {"FOO"}) + incomplete({"FOO.BIN: 1 von 1 Teilen"}),
     .status = 0,
     .calls = {"foo.p01"},
     .left = {"foo.p01"}},
    {.name = "exit_code_of_the_break_key_asks_to_stop_j",
     .files = {part("foo.p01", "FOO.BIN")},
     .script = "foo.p01 exit 0xC000013A\n",
     .input = "j",
     .out = decoding("FOO") + coder("foo.p01") + ended("3221225786") + abortQuestion + "\n" +
            msg("Zwirbelhut beendet.") + report({}, {}),
     .status = 10,
     .calls = {"foo.p01"},
     .left = {"foo.p01"}},
    {.name = "break_key_in_the_decoder_is_the_decoders",
     .files = {part("foo.p01", "FOO.BIN")},
     .script = "foo.p01 break\n",
     .input = "j",
     .out = decoding("FOO") + coder("foo.p01") + "  break\n" + abortQuestion + "\n" +
            msg("Zwirbelhut beendet.") + report({}, {}),
     .status = 10,
     .calls = {"foo.p01"},
     .left = {"foo.p01"}},
    {.name = "a_crash_is_no_success",
     .files = {part("foo.p01", "FOO.BIN")},
     .script = "foo.p01 exit 0xC0000005\n",
     .out = decoding("FOO") + coder("foo.p01") + ended("3221225477") + report({}, {"FOO"}) +
            incomplete({"FOO.BIN: 1 von 1 Teilen"}),
     .status = 0,
     .calls = {"foo.p01"},
     .left = {"foo.p01"}},
    {.name = "exit_256_is_not_cut_to_success",
     .files = {part("foo.p01", "FOO.BIN")},
     .script = "foo.p01 exit 256\n",
     .out = decoding("FOO") + coder("foo.p01") + ended("256") + report({}, {"FOO"}) +
            incomplete({"FOO.BIN: 1 von 1 Teilen"}),
     .status = 0,
     .calls = {"foo.p01"},
     .left = {"foo.p01"}},
    {.name = "exit_11",
     .files = {part("foo.p01", "FOO.BIN")},
     .script = "foo.p01 exit 11\n",
     .out = decoding("FOO") + coder("foo.p01") + ended("11") +
            msg("Decodierung von FOO.Pxx nicht erfolgreich.") + report({}, {"FOO"}) +
            incomplete({"FOO.BIN: 1 von 1 Teilen"}),
     .status = 0,
     .calls = {"foo.p01"},
     .left = {"foo.p01"}},
    {.name = "exit_12_ends_the_run",
     .files = {part("foo.p01", "FOO.BIN")},
     .script = "foo.p01 exit 12\n",
     .out = decoding("FOO") + coder("foo.p01") + ended("12") + msg("Zwirbelhut abgebrochen."),
     .status = 12,
     .calls = {"foo.p01"},
     .left = {"foo.p01"}},
    {.name = "end_of_input_at_a_question",
     .args = {"/m"},
     .files = {part("foo.p01", "FOO.BIN")},
     .out = "\nFOO.Pxx decodieren [J/N/Esc] ?^C\n",
     .status = 255,
     .left = {"foo.p01"}},
    {.name = "questions_answered_from_the_input_j",
     .args = {"/m"},
     .files = {part("foo.p01", "FOO.BIN")},
     .input = "xj",
     .out = "\nFOO.Pxx decodieren [J/N/Esc] ?\nFOO.Pxx decodieren [J/N/Esc] ?" + decoding("FOO") +
            coder("foo.p01") + report({"FOO"}, {}) + filesWritten({"FOO.Pxx: FOO.BIN"}),
     .status = 0,
     .calls = {"foo.p01"},
     .left = {"FOO.BIN", "foo.p01"}},
    {.name = "enter_from_the_input_declines",
     .args = {"/m"},
     .files = {part("foo.p01", "FOO.BIN")},
     .input = "\n",
     .out = "\nFOO.Pxx decodieren [J/N/Esc] ?\nOk, FOO.Pxx wird nicht bearbeitet.\n" + nothingFound,
     .status = 0,
     .left = {"foo.p01"}},
};

// The text is a copy, so the table rows stay as they are. With work "C:\t1" the text
// "{work}\mail.txt" becomes "C:\t1\mail.txt"; a text without the mark comes back unchanged.
std::string fill(std::string text, const std::string& work) {
    // The search starts from the front again after each replacement, which ends because the path
    // put in does not itself contain "{work}". The 6 is the length of that mark.
    for (std::size_t at; (at = text.find("{work}")) != std::string::npos;) text.replace(at, 6, work);
    return text;
}

std::string unescaped(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); i++) {
        // A backslash takes the next character with it: t and n become tab and line end, any other
        // stands for itself, so a doubled backslash gives one. A backslash at the very end has no
        // partner and is kept.
        if (field[i] == '\\' && i + 1 < field.size()) {
            char c = field[++i];
            out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The stand-in's calls, "ARG|ARG" each; a call made elsewhere than in work is prefixed "[cwd] ".
std::vector<std::string> decoderCalls(const std::string& log, const std::string& work) {
    std::vector<std::string> calls;
    // A log line holds the directory of the call and then its arguments. A run without calls must
    // give no line at all here: an empty line would count as a call and come out as "[] ".
    for (const std::string& line : win_test::splitLines(win_test::readFile(log))) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        // The line is split before the fields are unescaped. The other way round, a tab inside an
        // argument would cut it in two.
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
            fields.push_back(unescaped(line.substr(start, tab - start)));
        }
        // The last field has no tab behind it. A line without any tab, a call without arguments,
        // is taken in here as well.
        fields.push_back(unescaped(line.substr(start)));
        // The directory is compared as text, so the decoder has to report it spelled just as work
        // is. A call from elsewhere gets its directory in front and so cannot match an expected
        // call.
        std::string call = fields[0] == work ? "" : "[" + fields[0] + "] ";
        // Field 0 is the directory, so the arguments start at 1: the fields work, "foo.p01", "-f",
        // "-y" give "foo.p01|-f|-y".
        for (std::size_t i = 1; i < fields.size(); i++) {
            if (i > 1) call += '|';
            call += fields[i];
        }
        calls.push_back(call);
    }
    return calls;
}

// Every line end is CR LF; the text with LF alone, or "bare LF" when one is not.
std::string withoutCr(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); i++) {
        // The complaint is returned as the text itself, so the comparison that follows fails and
        // shows the place. The test for i == 0 comes first because there is no character before
        // the first one.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            return "bare LF at " + std::to_string(i) + ": " + text;
        // A CR is dropped only in front of an LF. A stray one stays and makes the comparison fail:
        // "a\r\r\n" becomes "a\r\n", not "a\n".
        if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') out += text[i];
    }
    return out;
}

// An argument with a blank is put in quotes unless it starts with one already, as the row for "my
// mail.txt" does. The first character is looked at only after a blank was found, so an empty
// argument is no problem.
std::string quoted(const std::string& arg) {
    return arg.find(' ') != std::string::npos && arg[0] != '"' ? "\"" + arg + "\"" : arg;
}

// GoogleTest finds this overload by the argument's type and shows the row's name in its messages
// instead of the bytes of the structure.
void PrintTo(const WholeRun& c, std::ostream* os) { *os << c.name; }

class WholeRunTest : public ::testing::TestWithParam<WholeRun> {};

// Lays out the files of a row, runs the program once and compares everything it left behind. The
// comparisons are EXPECTs, so one failing run shows all its differences together.
TEST_P(WholeRunTest, OutputStatusCallsAndFilesLeft) {
    const WholeRun& c = GetParam();
    TempDir root;
    // The program works in a directory below the temporary one. The script and the log lie outside
    // it, so the program cannot take them for mails and they do not appear among the files left.
    const std::string work = root.at("work");
    CreateDirectoryW(win_test::wide(work).c_str(), nullptr);
    for (const FileSpec& f : c.files) {
        win_test::writeFile(work + "\\" + f.name, f.content);
        // The attribute is set after the content is written, as a read-only file could no longer
        // be opened for writing.
        if (f.readOnly)
            SetFileAttributesW(win_test::wide(work + "\\" + f.name).c_str(), FILE_ATTRIBUTE_READONLY);
    }
    if (c.decoderHere) {
        // TRUE makes the copy fail rather than replace a file of that name which the row laid
        // there itself.
        CopyFileW(win_test::wide(standinDir + "\\7PLUS.EXE").c_str(),
                  win_test::wide(work + "\\7PLUS.EXE").c_str(), TRUE);
    }
    win_test::writeFile(root.at("script.txt"), fill(c.script, work));
    // The first word takes the place of the program's name in the command line; which program is
    // started is passed separately.
    std::string commandLine = "zwirb";
    // The directory is filled in before quoting, so a temporary path with a blank in it still
    // arrives as one argument.
    for (const std::string& arg : c.args) commandLine += " " + quoted(fill(arg, work));
    // German, whatever the user's UI language (Wine's is English).
    const win_test::EnvChanges env = {{"PATH", c.decoderHere ? std::string() : standinDir},
                                      {"ZWIRB_STANDIN_LOG", root.at("calls.log")},
                                      {"ZWIRB_STANDIN_SCRIPT", root.at("script.txt")},
                                      {"LC_ALL", std::nullopt},
                                      {"LC_MESSAGES", std::nullopt},
                                      {"LANG", std::string("de_DE.UTF-8")}};

    const win_test::Captured result =
        win_test::runCaptured(c.smallRoom ? zwirbSmallRoom : zwirb, commandLine, c.input, env, work);
    // A run that hung has no meaningful status or files, so the test stops here and shows what was
    // printed up to then.
    ASSERT_FALSE(result.timedOut) << result.out;
    const std::string out = withoutCr(result.out);
    // Skips the three lines of the banner: rest ends just behind the third line end. For
    // "a\nb\nc\nX" it goes through 2 and 4 to 6, the index of X.
    std::size_t rest = 0;
    for (int i = 0; i < 3 && rest != std::string::npos; i++) rest = out.find('\n', rest) + 1;
    // The banner is checked just for its fixed words, which keeps the table independent of the
    // version number. The capital V belongs to the German text; the English one has a small v.
    EXPECT_NE(out.find("Zwirbelhut - Version"), std::string::npos) << out;
    EXPECT_EQ(out.substr(rest), fill(c.out, work));
    EXPECT_EQ(result.code, c.status);
    // Standard error goes through the same check, so its lines must end in CR LF as well.
    EXPECT_EQ(withoutCr(result.err), c.err);
    std::vector<std::string> calls;
    // The expected calls may name the directory too, as in a_source_as_full_path, and the log
    // holds the real path.
    for (const std::string& call : c.calls) calls.push_back(fill(call, work));
    EXPECT_EQ(decoderCalls(root.at("calls.log"), work), calls);
    std::vector<std::string> left = c.left;
    // Strings are compared byte by byte, so digits come before capitals, capitals before small
    // letters, and Cyrillic names last. The list from namesIn has to come in the same order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(win_test::namesIn(work), left);
}

// The lambda puts the row's name into the test's name, such as
// Runs/WholeRunTest.OutputStatusCallsAndFilesLeft/help, so a single run can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P(Runs, WholeRunTest, ::testing::ValuesIn(runs),
                         [](const auto& info) { return info.param.name; });

// One run per directory: while another holds the lock file, a run ends with 200 touching
// nothing; the lock file of a run is gone with its end and never counts as a file of the folder.
TEST(AnotherRun, HoldsTheDirectory) {
    TempDir root;
    const std::string work = root.at("work");
    CreateDirectoryW(win_test::wide(work).c_str(), nullptr);
    // A complete set of one file, so a run that ignored the lock would have something to decode
    // and, with "/k", to delete.
    win_test::writeFile(work + "\\foo.7pl", partText("FOO.BIN"));
    // LC_ALL set to C selects German whatever else is set, which the message looked for below
    // depends on.
    const win_test::EnvChanges env = {
        {"LC_ALL", std::string("C")}, {"PATH", standinDir}, {"ZWIRB_STANDIN_LOG", root.at("calls.log")}};
    // The test plays the other run. Share mode 0 makes any further attempt to open the file fail
    // while this handle is open, and the delete-on-close flag removes the file with the handle.
    HANDLE held =
        CreateFileW(win_test::wide(work + "\\ZWIRB$$.LCK").c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    // CreateFileW reports failure by this value, not by a null handle. Without the lock the run
    // below would go ahead and the test would prove nothing.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const win_test::Captured busy = win_test::runCaptured(zwirb, "zwirb /k", "", env, work);
    ASSERT_FALSE(busy.timedOut) << busy.out;
    EXPECT_EQ(busy.code, 200);
    EXPECT_NE(withoutCr(busy.out).find(
                  "\nIn diesem Verzeichnis arbeitet schon ein anderer Lauf von Zwirbelhut !\a\n"),
              std::string::npos)
        << busy.out;
    // The refused run must not even have started the decoder. That it left foo.7pl alone shows in
    // the second run, which can still decode it.
    EXPECT_EQ(decoderCalls(root.at("calls.log"), work), std::vector<std::string>{});
    // Closing the handle releases the lock and deletes the file, so it has to come before the
    // second run.
    CloseHandle(held);
    const win_test::Captured free = win_test::runCaptured(zwirb, "zwirb /k", "", env, work);
    ASSERT_FALSE(free.timedOut) << free.out;
    EXPECT_EQ(free.code, 0) << free.out;
    // The one name proves three things: the set was decoded, "/k" deleted foo.7pl, and the second
    // run's lock file is gone.
    EXPECT_EQ(win_test::namesIn(work), std::vector<std::string>{"FOO.BIN"});
}

// A run killed while the coder reads through the links leaves them; the next run removes each
// link whose file has another name, names a file of the links' form that has none (here the
// error report a coder made under the links' base) and leaves it, and links under a base of its
// own.
TEST(KilledRun, LeavesLinksThatTheNextRunSweeps) {
    TempDir root;
    const std::string work = root.at("work");
    CreateDirectoryW(win_test::wide(work).c_str(), nullptr);
    // The code page cannot carry these names, so the program has to make links for both parts
    // before it calls the coder.
    win_test::writeFile(work + "\\Отчёт.p01", partText("OTCHET.BIN", 1, 2));
    win_test::writeFile(work + "\\Отчёт.p02", partText("OTCHET.BIN", 2, 2));
    // The sleep holds the coder inside its call so that the run can be killed while the links
    // exist. It applies to ZWIRB$00.p01 only; the second run calls the coder with ZWIRB$01.p01 and
    // is not held up, though it uses the same script.
    win_test::writeFile(root.at("script.txt"), "ZWIRB$00.p01 sleep 30000\n");
    const win_test::EnvChanges env = {{"PATH", standinDir},
                                      {"ZWIRB_STANDIN_LOG", root.at("calls.log")},
                                      {"ZWIRB_STANDIN_SCRIPT", root.at("script.txt")},
                                      {"LC_ALL", std::nullopt},
                                      {"LC_MESSAGES", std::nullopt},
                                      {"LANG", std::string("de_DE.UTF-8")}};
    {
        // The inner block limits the life of this run: it is over when the object goes out of
        // scope, before the directory is looked at and the next run begins.
        win_test::Started killed(zwirb, "zwirb /k", env, "", work);
        // The coder's echo of the link's name is the sign that the links are made and the call is
        // under way. Ending the run any earlier could leave no links to sweep.
        ASSERT_TRUE(killed.waitForOutput("7plus stand-in: ZWIRB$00.p01"));
    }
    const std::vector<std::string> leftByTheKill = {"ZWIRB$00.p01", "ZWIRB$00.p02", "Отчёт.p01", "Отчёт.p02"};
    // The rest of the test depends on this state, links and real parts side by side, so it stops
    // here if the state was not reached.
    ASSERT_EQ(win_test::namesIn(work), leftByTheKill);
    // It has the form of a link's name, but no second name leads to its content, so removing it
    // would lose the report. A swept link loses nothing, as its file keeps the real name.
    win_test::writeFile(work + "\\ZWIRB$00.err", " go_text. OTCHET.ERR\r\n");

    const win_test::Captured next = win_test::runCaptured(zwirb, "zwirb /k", "", env, work);
    ASSERT_FALSE(next.timedOut) << next.out;
    const std::string out = withoutCr(next.out);
    std::size_t rest = 0;
    // The three banner lines are skipped as in the table's runs.
    for (int i = 0; i < 3 && rest != std::string::npos; i++) rest = out.find('\n', rest) + 1;
    // The error report still occupies the base ZWIRB$00, so the new links get ZWIRB$01. The count
    // of 2 covers the real parts; neither the swept links nor the new ones are counted.
    EXPECT_EQ(
        out.substr(rest),
        msg("ZWIRB$00.err ist von einem abgebrochenen Lauf übrig und bleibt stehen: es ist der einzige Name "
            "seines Files.") +
            decoding("_____~1") + coder("ZWIRB$01.p01") + cleanUp + report({"_____~1"}, {}) +
            filesWritten({"_____~1.Pxx: OTCHET.BIN"}) + deleted(2));
    EXPECT_EQ(next.code, 0u);
    // Both runs write to the same log, which is not emptied in between, so the killed run's call
    // comes first.
    EXPECT_EQ(decoderCalls(root.at("calls.log"), work),
              (std::vector<std::string>{"ZWIRB$00.p01", "ZWIRB$01.p01"}));
    // The real parts went by "/k" and the links of both runs are gone; the report kept from the
    // first base is all that stays beside the decoded file.
    EXPECT_EQ(win_test::namesIn(work), (std::vector<std::string>{"OTCHET.BIN", "ZWIRB$00.err"}));
}

// The language of zwirb.exe: LC_ALL, LC_MESSAGES or LANG where one is set, else the user's UI
// language; its English catalog is inside the program.
struct LanguageRun {
    std::string name;
    // Applied on top of noLanguage, so a row names just the variables it sets and the others count
    // as not set.
    win_test::EnvChanges env = {};
    // Part of the command line as it stands, unlike the list in WholeRun. If it is not empty, the
    // test also lays a set into the directory for the program to ask about.
    std::string args = {};
    std::string input = {};
    bool english;       // else German
    std::string texts;  // what the English run shows, or the German one, past the banner
};
void PrintTo(const LanguageRun& c, std::ostream* os) { *os << c.name; }

// PRIMARYLANGID drops the regional part, so American and British English both count as English.
// The value is needed by the table below and has to be initialised before it.
const bool uiEnglish = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_ENGLISH;
// Removes all three variables, so that the language settings of the machine running the tests
// cannot decide a row.
const win_test::EnvChanges noLanguage = {
    {"LC_ALL", std::nullopt}, {"LC_MESSAGES", std::nullopt}, {"LANG", std::nullopt}};

// LC_ALL set to C gives German even with an English LANG: the first variable set decides and the
// later ones are not asked. The question rows show that both languages take y as well as j for
// yes, whichever letter the prompt offers.
const LanguageRun languageRuns[] = {
    {.name = "lang_english",
     .env = {{"LANG", std::string("en_US.UTF-8")}},
     .english = true,
     .texts = "No 7PLUS files found!\a\nHelp with ZWIRB -h\n"},
    {.name = "lc_all_c_over_english_lang",
     .env = {{"LC_ALL", std::string("C")}, {"LANG", std::string("en_US.UTF-8")}},
     .english = false,
     .texts = "Keine 7Plus-Files gefunden !\a\nHilfe mit ZWIRB -h\n"},
    {.name = "lc_messages_english",
     .env = {{"LC_MESSAGES", std::string("en_GB")}, {"LANG", std::string("de_DE")}},
     .english = true,
     .texts = "No 7PLUS files found!\a\nHelp with ZWIRB -h\n"},
    {.name = "ui_language_where_none_is_set",
     .english = uiEnglish,
     .texts = uiEnglish ? "No 7PLUS files found!\a\nHelp with ZWIRB -h\n"
                        : "Keine 7Plus-Files gefunden !\a\nHilfe mit ZWIRB -h\n"},
    {.name = "english_question_answered_y",
     .env = {{"LANG", std::string("en_US.UTF-8")}},
     .args = "/m",
     .input = "y",
     .english = true,
     .texts = "\nDecode FOO.Pxx [Y/N/Esc]?\nDecoding FOO.Pxx\n"},
    {.name = "english_question_answered_j",
     .env = {{"LANG", std::string("en_US.UTF-8")}},
     .args = "/m",
     .input = "j",
     .english = true,
     .texts = "\nDecode FOO.Pxx [Y/N/Esc]?\nDecoding FOO.Pxx\n"},
    {.name = "german_question_answered_y",
     .env = {{"LANG", std::string("de_DE.UTF-8")}},
     .args = "/m",
     .input = "y",
     .english = false,
     .texts = "\nFOO.Pxx decodieren [J/N/Esc] ?\nDecodieren von FOO.Pxx\n"},
};

class LanguageTest : public ::testing::TestWithParam<LanguageRun> {};

// Checks the language chosen by the banner and by one passage of the output; exact texts of whole
// runs are the business of the table above.
TEST_P(LanguageTest, ChosenAndSpoken) {
    const LanguageRun& c = GetParam();
    TempDir root;
    const std::string work = root.at("work");
    CreateDirectoryW(win_test::wide(work).c_str(), nullptr);
    // The rows with "/m" need a set to be asked about. The others need an empty directory, as
    // their expected text says that no files were found.
    if (!c.args.empty()) {
        win_test::writeFile(work + "\\FOO.P01",
                            " go_7+. 001 of 001 FOO.BIN      0006000 (7PLUS v2.25)\r\ncode line\r\n");
    }
    win_test::EnvChanges env = noLanguage;
    // The row's variables come after the removals, so LANG can be in the list twice, first as
    // removed and then with its value. The later entry has to win.
    env.insert(env.end(), c.env.begin(), c.env.end());
    env.push_back({"PATH", standinDir});
    env.push_back({"ZWIRB_STANDIN_LOG", root.at("calls.log")});
    const win_test::Captured result = win_test::runCaptured(zwirb, "zwirb " + c.args, c.input, env, work);
    ASSERT_FALSE(result.timedOut) << result.out;
    const std::string out = withoutCr(result.out);
    // The capital or small v is the one difference looked for here, so the search must stay
    // case-sensitive.
    EXPECT_NE(out.find(c.english ? "Zwirbelhut - version" : "Zwirbelhut - Version"), std::string::npos)
        << out;
    // The passage is searched for, not compared with the whole, because in the question rows the
    // coder's lines and the report follow it.
    EXPECT_NE(out.find(c.texts), std::string::npos) << out;
    EXPECT_EQ(result.code, 0);
}

// The prefix Runs is used for both tables; the suite's name behind it keeps the tests apart.
INSTANTIATE_TEST_SUITE_P(Runs, LanguageTest, ::testing::ValuesIn(languageRuns),
                         [](const auto& info) { return info.param.name; });

}  // namespace
