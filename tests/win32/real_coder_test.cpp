// Whole runs of the built zwirb.exe under Wine with the real 7PLUS.EXE, when ZWIRB_TEST_7PLUS_EXE
// names one (a Windows path, or an absolute Unix path that Wine reaches through Z:); without it
// every case skips. A case starts at the sender: originals made here, random bytes or text,
// encoded by the coder itself. Then, in a fresh mailbox, deliveries (parts as sent, under other
// names, with a garbled line, or inside mails with CR LF lines and BBS header lines) and runs of
// zwirb, each checked for zwirb's messages, its report and status, the files left, and every
// decoded file byte for byte against its original. The coder's own output lies between zwirb's
// messages and is not checked.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using win_test::TempDir;

const std::string zwirb = win_test::besideTest(ZWIRB_EXE_RELATIVE);

// What the sender encodes: `7PLUS.EXE NAME SPLIT...` over an original of SIZE bytes.
enum class Kind { random, text };
struct Original {
    std::string name;  // "dir/name" encodes in a folder of its own below the sender's
    Kind kind;
    long size;
    std::string split;
};

enum class Act {
    deliver,  // the sender's files NAMES into the mailbox ("NAME as OTHER" saves it as OTHER)
    garbled,  // the same, with one code line of each garbled on the way
    mail,     // one mail MAIL holding the sender's files NAMES, CR LF lines, BBS header lines
    sender,   // the mailbox file NAMES[0] goes back to the sender, who runs 7PLUS.EXE on it
    zwirb,    // a run of zwirb with ARGS in the mailbox, checked for what follows
};
struct Step {
    Act act;
    std::vector<std::string> names = {};
    std::string mail = {};
    std::vector<std::string> args = {};
    std::vector<std::string> said = {};      // zwirb's messages, in this order
    std::vector<std::string> saidAlso = {};  // further messages, in any order
    std::vector<std::string> unsaid = {};    // messages the run must not show
    std::vector<std::string> decoded = {};   // the closing report's lists, in any order
    std::vector<std::string> failed = {};
    int status = 0;
    std::vector<std::string> left = {};  // the mailbox afterwards
    std::vector<std::string> same = {};  // sender's originals the mailbox holds alike by name
    bool reported = true;                // the run ends with the closing report
};

Step deliver(std::vector<std::string> names) { return {Act::deliver, std::move(names)}; }
Step garbled(std::vector<std::string> names) { return {Act::garbled, std::move(names)}; }
Step mail(std::string name, std::vector<std::string> parts) {
    return {Act::mail, std::move(parts), std::move(name)};
}
Step atSender(std::string name) { return {Act::sender, {std::move(name)}}; }

struct RealRun {
    std::string name;
    std::vector<Original> originals;
    std::vector<Step> steps;
};
void PrintTo(const RealRun& c, std::ostream* os) { *os << c.name; }

const std::string kDeleting = "Erfolgreich decodierte Quellfiles werden gelöscht.";
std::string decoding(const std::string& base) { return "Decodieren von " + base + ".Pxx"; }
std::string extracting(const std::string& source) { return "Extrahieren von 7Plus-Files aus " + source; }

const Original kRand = {"rand.bin", Kind::random, 30000, "-sp 3"};
const Original kSmall = {"small.bin", Kind::random, 3000, ""};
const Original kBig = {"big.bin", Kind::random, 100000, "-sb 30000"};
const Original kNotes = {"notes.txt", Kind::text, 20000, "-sb 8000"};
const Original kQso = {"qso.txt", Kind::text, 560, ""};

using Names = std::vector<std::string>;
const Names kRandParts = {"rand.p01", "rand.p02", "rand.p03"};
const Names kNotesParts = {"notes.p01", "notes.p02", "notes.p03"};
const Names kBigParts = {"big.p01", "big.p02", "big.p03", "big.p04"};

Names operator+(Names a, const Names& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const RealRun kRealRuns[] = {
    {"directory_of_parts",
     {kRand, kSmall, kBig, kNotes, kQso},
     {deliver(kRandParts + kBigParts + kNotesParts + Names{"small.7pl", "qso.7pl"}),
      {.act = Act::zwirb,
       .saidAlso = {decoding("RAND"), decoding("SMALL"), decoding("BIG"), decoding("NOTES"), decoding("QSO")},
       .decoded = {"RAND", "SMALL", "BIG", "NOTES", "QSO"},
       .left = kRandParts + kBigParts + kNotesParts +
               Names{"small.7pl", "qso.7pl", "rand.bin", "small.bin", "big.bin", "notes.txt", "qso.txt"},
       .same = {"rand.bin", "small.bin", "big.bin", "notes.txt", "qso.txt"}}}},

    // The coder names the parts by the first eight characters (a blank made "_"), the decoded
    // file gets the whole name.
    {"long_and_mixed_case_original_names",
     {{"LogBook_2024.Data", Kind::random, 20000, "-sp 2"},
      {"QSL-Karte DL1ABC.txt", Kind::text, 2000, ""},
      {"Mixed Case LongName.Data", Kind::random, 9000, "-sp 2"}},
     {deliver({"logbook_.p01", "logbook_.p02", "qsl-kart.7pl", "mixed_ca.p01", "mixed_ca.p02"}),
      {.act = Act::zwirb,
       .decoded = {"LOGBOOK_", "QSL-KART", "MIXED_CA"},
       .left = {"logbook_.p01", "logbook_.p02", "qsl-kart.7pl", "mixed_ca.p01", "mixed_ca.p02",
                "LogBook_2024.Data", "QSL-Karte DL1ABC.txt", "Mixed Case LongName.Data"},
       .same = {"LogBook_2024.Data", "QSL-Karte DL1ABC.txt", "Mixed Case LongName.Data"}}}},

    // Parts saved by a mail program under long and mixed-case names: each set is listed under an
    // alias of its own, and the coder gets the real name. Names that differ only in case are one
    // name on Windows: Foo.P01 and foo.p02 are one set.
    {"parts_saved_under_long_and_mixed_case_names",
     {{"LogBook_2024.Data", Kind::random, 20000, "-sp 2"},
      {"b/LogBook_2025.Data", Kind::text, 9000, "-sp 2"},
      {"c/foo.bin", Kind::random, 9000, "-sp 2"}},
     {deliver({"logbook_.p01 as LogBook_2024.p01", "logbook_.p02 as LogBook_2024.p02",
               "b/logbook_.p01 as LogBook_2025.p01", "b/logbook_.p02 as LogBook_2025.p02",
               "c/foo.p01 as Foo.P01", "c/foo.p02 as foo.p02"}),
      {.act = Act::zwirb,
       .args = {"/k"},
       .saidAlso = {decoding("LOGBOO~1"), decoding("LOGBOO~2"), decoding("FOO")},
       .decoded = {"LOGBOO~1", "LOGBOO~2", "FOO"},
       .left = {"LogBook_2024.Data", "LogBook_2025.Data", "foo.bin"},
       .same = {"LogBook_2024.Data", "b/LogBook_2025.Data", "c/foo.bin"}}}},

    {"named_mail_with_crlf_and_bbs_headers",
     {kRand},
     {mail("mail.txt", kRandParts),
      {.act = Act::zwirb,
       .args = {"mail.txt"},
       .said = {extracting("mail.txt"), decoding("RAND")},
       .decoded = {"RAND"},
       .left = kRandParts + Names{"mail.txt", "rand.bin"},
       .same = {"rand.bin"}}}},
    {"several_sets_in_one_mail_with_a_long_name",
     {kRand, kNotes, kQso},
     {mail("DL1ABC-Nachricht-0001.txt", kRandParts + kNotesParts + Names{"qso.7pl"}),
      {.act = Act::zwirb,
       .args = {"DL1ABC-Nachricht-0001.txt"},
       .said = {extracting("DL1ABC-Nachricht-0001.txt")},
       .saidAlso = {decoding("RAND"), decoding("NOTES"), decoding("QSO")},
       .decoded = {"RAND", "NOTES", "QSO"},
       .left = kRandParts + kNotesParts +
               Names{"qso.7pl", "DL1ABC-Nachricht-0001.txt", "rand.bin", "notes.txt", "qso.txt"},
       .same = {"rand.bin", "notes.txt", "qso.txt"}}}},
    // One set spread over two mails; an older set beside them is not one that /g extracted.
    {"g_over_several_mails",
     {kRand, kNotes, kQso, {"old.bin", Kind::random, 5000, "-sp 2"}},
     {mail("mail1.txt", {"rand.p01", "rand.p02"}),
      mail("mail2.txt", {"rand.p03", "qso.7pl"}),
      mail("mail3.txt", kNotesParts),
      deliver({"old.p01", "old.p02"}),
      {.act = Act::zwirb,
       .args = {"/g"},
       .saidAlso = {extracting("MAIL1.TXT"), extracting("MAIL2.TXT"), extracting("MAIL3.TXT")},
       .decoded = {"RAND", "NOTES", "QSO"},
       .left = kRandParts + kNotesParts +
               Names{"qso.7pl", "old.p01", "old.p02", "mail1.txt", "mail2.txt", "mail3.txt", "rand.bin",
                     "notes.txt", "qso.txt"},
       .same = {"rand.bin", "notes.txt", "qso.txt"}}}},
    {"g_offers_long_named_mails",
     {kRand, kQso},
     {mail("DL1ABC-Nachricht-0001.txt", kRandParts),
      mail("Antwort von DL9XYZ.txt", {"qso.7pl"}),
      {.act = Act::zwirb,
       .args = {"/g"},
       .saidAlso = {extracting("DL1ABC~1.TXT"), extracting("ANTWOR~1.TXT")},
       .decoded = {"RAND", "QSO"},
       .left = kRandParts +
               Names{"qso.7pl", "DL1ABC-Nachricht-0001.txt", "Antwort von DL9XYZ.txt", "rand.bin", "qso.txt"},
       .same = {"rand.bin", "qso.txt"}}}},

    // /k: the sources of the decodes go; a failed set, the mail and the decoded files stay.
    {"k_deletes_the_sources_of_the_decodes",
     {kRand, kQso, kNotes},
     {deliver(kRandParts + Names{"qso.7pl", "notes.p01", "notes.p02"}),
      {.act = Act::zwirb,
       .args = {"/k"},
       .said = {kDeleting},
       .saidAlso = {"Fehler beim Decodieren von NOTES.Pxx"},
       .decoded = {"RAND", "QSO"},
       .failed = {"NOTES"},
       .left = {"notes.p01", "notes.p02", "rand.bin", "qso.txt"},
       .same = {"rand.bin", "qso.txt"}}}},
    {"k_after_extraction_keeps_the_mail",
     {kRand, kQso},
     {mail("mail.txt", kRandParts + Names{"qso.7pl"}),
      {.act = Act::zwirb,
       .args = {"mail.txt", "/k"},
       .said = {extracting("mail.txt"), kDeleting},
       .decoded = {"RAND", "QSO"},
       .left = {"mail.txt", "rand.bin", "qso.txt"},
       .same = {"rand.bin", "qso.txt"}}}},
    // A name that begins with "-" reaches the coder as a file, not as an option.
    {"k_with_a_set_whose_name_begins_with_a_dash",
     {{"-k.bin", Kind::random, 9000, "-sp 2"}},
     {deliver({"-k.p01", "-k.p02"}),
      {.act = Act::zwirb,
       .args = {"/k"},
       .said = {decoding("-K"), kDeleting},
       .decoded = {"-K"},
       .left = {"-k.bin"},
       .same = {"-k.bin"}}}},

    // Names the ANSI code page cannot carry: the coder reads the file through links of the
    // program's own form beside it, a set's later parts too, and leaves none behind; zwirb names
    // the real files (the mail by its name, the set by its alias).
    {"a_mail_named_beyond_the_code_page",
     {kRand},
     {mail("Сообщение.txt", kRandParts),
      {.act = Act::zwirb,
       .args = {"Сообщение.txt", "/k"},
       .said = {extracting("Сообщение.txt"), decoding("RAND"), kDeleting},
       .decoded = {"RAND"},
       .left = {"Сообщение.txt", "rand.bin"},
       .same = {"rand.bin"}}}},
    {"g_offers_a_mail_named_beyond_the_code_page",
     {kQso},
     {mail("Письмо от DL9XYZ.txt", {"qso.7pl"}),
      {.act = Act::zwirb,
       .args = {"/g"},
       .said = {extracting("______~1.TXT"), decoding("QSO")},
       .decoded = {"QSO"},
       .left = {"qso.7pl", "Письмо от DL9XYZ.txt", "qso.txt"},
       .same = {"qso.txt"}}}},
    {"k_decodes_a_set_named_beyond_the_code_page",
     {kRand, {"b/otchet.bin", Kind::text, 9000, "-sp 2"}},
     {deliver(kRandParts + Names{"b/otchet.p01 as Отчёт.p01", "b/otchet.p02 as Отчёт.p02"}),
      {.act = Act::zwirb,
       .args = {"/k"},
       .said = {kDeleting},
       .saidAlso = {decoding("RAND"), decoding("_____~1")},
       .decoded = {"RAND", "_____~1"},
       .left = {"otchet.bin", "rand.bin"},
       .same = {"rand.bin", "b/otchet.bin"}}}},

    // The damaged transfer: a garbled line and a lost part. The coder decodes nothing while a
    // part is missing; with it, it leaves its error report, from which the sender's coder makes
    // the correction file; with that, zwirb corrects and decodes (the DOS build's stamps agree,
    // so no -f is needed) and so decodes, and /k leaves the error report and the decoded file.
    {"damaged_transfer_lost_part_then_correction",
     {{"foo.bin", Kind::random, 30000, "-sp 3"}},
     {deliver({"foo.p01"}),
      garbled({"foo.p02"}),
      {.act = Act::zwirb,
       .said = {decoding("FOO"), "Fehler beim Decodieren von FOO.Pxx"},
       .failed = {"FOO"},
       .left = {"foo.p01", "foo.p02"}},
      deliver({"foo.p03"}),
      {.act = Act::zwirb,
       .said = {decoding("FOO"), "Decodierung von FOO.Pxx nicht erfolgreich."},
       .failed = {"FOO"},
       .left = {"foo.7mf", "foo.err", "foo.p01", "foo.p02", "foo.p03"}},
      atSender("foo.err"),
      deliver({"foo.cor"}),
      {.act = Act::zwirb,
       .args = {"/k"},
       // The correction writes the decoded file: the set counts as decoded by it, once.
       .said = {"Korrektur von FOO.Pxx mit FOO.COR", kDeleting},
       .unsaid = {decoding("FOO")},
       .decoded = {"FOO"},
       .left = {"foo.bin", "foo.err"},
       .same = {"foo.bin"}}}},
};

// ---- the sender's originals and the ways to the mailbox ----

std::string originalContent(const Original& original) {
    std::string content;
    if (original.kind == Kind::random) {
        std::seed_seq seed(original.name.begin(), original.name.end());
        std::mt19937 bytes(seed);
        while (static_cast<long>(content.size()) < original.size)
            content += static_cast<char>(bytes() & 0xff);
        return content;
    }
    for (int qso = 1; static_cast<long>(content.size()) < original.size; ++qso) {
        char line[80];
        std::snprintf(line, sizeof line, "%04d 2026-12-22 %02d:%02d DL%dABC 14.074 FT8 -%02d dB 73\r\n", qso,
                      qso / 60 % 24, qso % 60, qso % 10, qso % 25);
        content += line;
    }
    return content.substr(0, static_cast<std::size_t>(original.size));
}

// One code line of the part, the sixth line, has two of its characters exchanged.
std::string garble(std::string part) {
    std::size_t line = 0;
    for (int i = 0; i < 5; ++i) line = part.find('\n', line) + 1;
    for (std::size_t at = line + 10; at + 1 < part.size() && part[at + 1] != '\r'; ++at) {
        if (part[at] != part[at + 1]) {
            std::swap(part[at], part[at + 1]);
            break;
        }
    }
    return part;
}

// A mail as a mailbox saves it: BBS header lines, the parts between greetings, CR LF lines.
std::string mailOf(const std::vector<std::string>& parts) {
    std::string text =
        "From: DL1ABC @ DB0ZZZ.#BAY.DEU.EU\r\nTo: DL9XYZ @ DB0AAA.#BAY.DEU.EU\r\n"
        "Subject: 7PLUS-Files\r\nBID: 2612_DL1ABC\r\n"
        "R:261222/1940z @:DB0AAA.#BAY.DEU.EU [Augsburg] OpenBCM1.08\r\n"
        "R:261222/1938z @:DB0ZZZ.#BAY.DEU.EU [Muenchen] OpenBCM1.08\r\n\r\nHallo,\r\n\r\n";
    for (const std::string& part : parts) text += part + "\r\nBitte bestaetigen.\r\n\r\n";
    return text + "73 de DL1ABC\r\n";
}

// ---- checks ----

struct Report {
    bool found = false;
    std::vector<std::string> decoded, failed;
};

// The closing report at the end of the output (LF line ends), when there is one.
Report reportAtEnd(const std::string& out) {
    Report found;
    const std::string head = "\nZwirbelhut-Statistik:\n";
    const std::size_t at = out.rfind(head);
    if (at == std::string::npos) return found;
    found.found = true;
    std::vector<std::string>* list = nullptr;
    for (const std::string& text : win_test::splitLines(out.substr(at + head.size()))) {
        if (text == "Erfolgreich decodiert:") list = &found.decoded;
        if (text == "Nicht decodierbare Files:") list = &found.failed;
        if (list != nullptr && text.size() > 6 && text.rfind("  ", 0) == 0 &&
            text.compare(text.size() - 4, 4, ".Pxx") == 0) {
            list->push_back(text.substr(2, text.size() - 6));
        }
    }
    return found;
}

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

std::string withoutCr(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != '\r') out += c;
    }
    return out;
}

std::string asWord(const std::string& word) {
    return word.find(' ') != std::string::npos ? "\"" + word + "\"" : word;
}

std::string windowsPath(std::string path) {
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string coderGiven() {
    const char* path = std::getenv("ZWIRB_TEST_7PLUS_EXE");
    return path != nullptr ? windowsPath(path) : "";
}

class RealCoderTest : public ::testing::TestWithParam<RealRun> {
  protected:
    void SetUp() override {
        const std::string given = coderGiven();
        if (given.empty())
            GTEST_SKIP() << "ZWIRB_TEST_7PLUS_EXE is unset; set it to a 7PLUS.EXE to run these";
        ASSERT_TRUE(win_test::exists(given)) << "ZWIRB_TEST_7PLUS_EXE=" << given << " names no file";
        sender = root.at("sender");
        bin = root.at("bin");
        work = root.at("work");
        for (const std::string& dir : {sender, bin, work})
            CreateDirectoryW(win_test::wide(dir).c_str(), nullptr);
        coder = bin + "\\7PLUS.EXE";
        ASSERT_TRUE(CopyFileW(win_test::wide(given).c_str(), win_test::wide(coder).c_str(), FALSE));
    }

    std::string senderPath(const std::string& name) const {
        std::string path = sender + "\\" + name;
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }

    // Encodes the original in its folder below the sender's.
    void encode(const Original& original) const {
        const std::string path = senderPath(original.name);
        const std::string dir = path.substr(0, path.find_last_of('\\'));
        CreateDirectoryW(win_test::wide(dir).c_str(), nullptr);
        win_test::writeFile(path, originalContent(original));
        // A name that begins with "-" is given as ".\NAME", so the coder sees a file.
        std::string file = path.substr(dir.size() + 1);
        if (file[0] == '-') file = ".\\" + file;
        const std::string line = "7PLUS.EXE " + asWord(file) + " " + original.split;
        const win_test::Captured made = win_test::runCaptured(coder, line, "", {}, dir);
        ASSERT_FALSE(made.timedOut);
        ASSERT_EQ(made.code, 0u) << line << ":\n" << made.out << made.err;
    }

    std::string sent(const std::string& name) const {
        const std::string path = senderPath(name);
        EXPECT_TRUE(win_test::exists(path)) << "the coder wrote no " << name;
        return win_test::readFile(path);
    }

    // A delivered file is older than the run, as a mail that came in before it.
    void writeInBox(const std::string& name, const std::string& content) const {
        const std::string path = work + "\\" + name;
        win_test::writeFile(path, content);
        win_test::setWriteTime(path, 132223104000000000ULL);  // 2020-01-01
    }

    void act(const Step& step) const {
        switch (step.act) {
            case Act::deliver:
            case Act::garbled:
                for (const std::string& entry : step.names) {
                    const std::size_t as = entry.find(" as ");
                    const std::string from = entry.substr(0, as);
                    const std::string to = as == std::string::npos ? from : entry.substr(as + 4);
                    std::string content = sent(from);
                    if (step.act == Act::garbled) content = garble(content);
                    writeInBox(to.substr(to.find_last_of('/') + 1), content);
                }
                break;
            case Act::mail: {
                std::vector<std::string> parts;
                for (const std::string& name : step.names) parts.push_back(sent(name));
                writeInBox(step.mail, mailOf(parts));
                break;
            }
            case Act::sender: {
                const std::string& name = step.names[0];
                win_test::writeFile(senderPath(name), win_test::readFile(work + "\\" + name));
                const win_test::Captured made =
                    win_test::runCaptured(coder, "7PLUS.EXE " + name, "", {}, sender);
                EXPECT_EQ(made.code, 0u) << made.out;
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

    // Runs zwirb in the mailbox, the coder alone on PATH, and checks the run against the step;
    // zwirb's output is shown once when anything differs.
    void check(const Step& step) const {
        const int failuresBefore = failures();
        std::string line = "zwirb";
        for (const std::string& arg : step.args) line += " " + asWord(arg);
        // The program's own language, German, whatever the user's.
        const win_test::EnvChanges env = {{"PATH", bin},
                                          {"LC_ALL", std::nullopt},
                                          {"LC_MESSAGES", std::nullopt},
                                          {"LANG", std::string("de_DE.UTF-8")}};
        const win_test::Captured result = win_test::runCaptured(zwirb, line, "", env, work, 120000);
        ASSERT_FALSE(result.timedOut) << result.out;
        const std::string out = withoutCr(result.out);
        EXPECT_NE(out.find("Zwirbelhut - Version"), std::string::npos) << out;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.code, static_cast<DWORD>(step.status));
        std::size_t from = 0;
        for (const std::string& message : step.said) {
            const std::size_t at = out.find("\n" + message + "\n", from);
            EXPECT_TRUE(at != std::string::npos) << "not said (in this order): " << message;
            if (at != std::string::npos) from = at + message.size();
        }
        for (const std::string& message : step.saidAlso) {
            EXPECT_TRUE(out.find("\n" + message + "\n") != std::string::npos) << "not said: " << message;
        }
        for (const std::string& message : step.unsaid) {
            EXPECT_TRUE(out.find("\n" + message + "\n") == std::string::npos) << "said: " << message;
        }
        const Report report = reportAtEnd(out);
        EXPECT_EQ(report.found, step.reported) << "the closing report";
        EXPECT_EQ(sorted(report.decoded), sorted(step.decoded));
        EXPECT_EQ(sorted(report.failed), sorted(step.failed));
        EXPECT_EQ(win_test::namesIn(work), sorted(step.left));
        for (const std::string& name : step.same) {
            const std::string received = work + "\\" + name.substr(name.find_last_of('/') + 1);
            if (!win_test::exists(received)) {
                ADD_FAILURE() << received << " is not there";
            } else if (win_test::readFile(received) != win_test::readFile(senderPath(name))) {
                ADD_FAILURE() << received << " differs from its original";
            }
        }
        if (failures() > failuresBefore) ADD_FAILURE() << "zwirb's output:\n" << out;
    }

    TempDir root;
    std::string coder, sender, bin, work;
};

TEST_P(RealCoderTest, DeliveriesAndRuns) {
    const RealRun& c = GetParam();
    for (const Original& original : c.originals) { ASSERT_NO_FATAL_FAILURE(encode(original)); }
    for (const Step& step : c.steps) { ASSERT_NO_FATAL_FAILURE(act(step)); }
}

INSTANTIATE_TEST_SUITE_P(Tier, RealCoderTest, ::testing::ValuesIn(kRealRuns),
                         [](const auto& info) { return info.param.name; });

}  // namespace
