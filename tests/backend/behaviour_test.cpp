// One table of what the backends promise the rules above them, run alike against the fake, the
// POSIX backend and the Windows backend (under Wine), so that the fake cannot drift from the
// systems: listing, kinds, stamps and clocks, text reading, the program's own files written and
// renamed, deletion, identities, reports of changes and program starts and ends. Each row
// prepares a directory (behaviour.h) and looks at it through the primitives of platform.h (and
// the text files of platform/text_files.h over them).

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/text_files.h"
#include "platform/platform.h"
#include "tests/backend/behaviour.h"

namespace {

using backend_test::Entry;
using backend_test::EntryKind;
using platform::FileIdentity;

// The entries of the current directory: name to kind and hiddenness, each name once.
struct Listed {
    // A listing may give kindUnknown here, so rows that check kinds from a listing accept it
    // beside the expected kind.
    int kind;
    bool hidden;
};
// Leaves the listing open in every case, so the caller closes it. With again set, the listing must
// already be open: it is closed and opened once more over the same buffer, which shows that a used
// listing can start afresh.
std::map<std::string, Listed> listAll(platform::Listing* list, bool again) {
    std::map<std::string, Listed> seen;
    if (again) platform::listClose(list);
    int err = platform::listOpen(list, "");
    EXPECT_EQ(err, 0);
    platform::ListEntry entry{};
    while (platform::listNext(list, &entry, &err)) {
        // Asked before the assignment below, because the map would silently overwrite the first
        // entry and hide a name listed twice.
        EXPECT_EQ(seen.count(entry.name), 0u) << entry.name << " listed twice";
        seen[entry.name] = Listed{entry.kind, entry.hidden};
    }
    // The loop also stops when listNext fails, so only err tells a complete listing from one that
    // broke off.
    EXPECT_EQ(err, 0);
    return seen;
}

std::map<std::string, Listed> listNow() {
    unsigned char buffer[8192];
    platform::Listing list = platform::listing(buffer, sizeof buffer);
    // The map keeps its own copies of the names, so it stays valid after the listing is closed and
    // the buffer goes out of scope.
    std::map<std::string, Listed> seen = listAll(&list, false);
    platform::listClose(&list);
    return seen;
}

// A missing name is no failure here: fileIdentity still answers 0 and gives kindNone, which rows
// use to check that a file is gone.
FileIdentity identityOf(const char* name) {
    FileIdentity id{};
    EXPECT_EQ(platform::fileIdentity(name, &id), 0) << name;
    return id;
}

// Leaves the change time out, since a rename may move it although file, bytes and last-write time
// stay the same. The row about rewriting in place checks the change time by itself.
bool sameIdentity(const FileIdentity& a, const FileIdentity& b) {
    return a.kind == b.kind && a.volume == b.volume && a.file == b.file && a.size == b.size &&
           a.lastWrite == b.lastWrite;
}

// The whole text of a file through the reading primitives; its stamp at the opening in *stamp.
std::string readAll(const char* name, platform::Moment* stamp) {
    std::intptr_t handle = -1;
    EXPECT_EQ(platform::fileOpenRead(name, &handle, stamp), 0) << name;
    std::string text;
    unsigned char buffer[3];  // small, so that a text takes several reads
    for (;;) {
        // Set to 0 for each read, so a failing read that leaves it alone ends the loop. An end of
        // file is a successful read of no bytes: the 7 bytes of "guarded" take at least three
        // reads that bring something and one that brings nothing.
        std::size_t got = 0;
        EXPECT_EQ(platform::fileRead(handle, buffer, sizeof buffer, &got), 0);
        if (got == 0) break;
        text.append(reinterpret_cast<const char*>(buffer), got);
    }
    EXPECT_EQ(platform::fileClose(handle), 0);
    return text;
}

const std::string hiddenName() { return backend_test::windowsRules() ? "HIDDEN.TXT" : ".hidden"; }

// The full path of a name in the current directory, as the program names its own files.
std::string fullPath(const std::string& name) {
    // Asked at each call, because prepare gives every row a fresh current directory.
    char dir[platform::pathCapacity];
    EXPECT_EQ(platform::currentDirectory(dir, sizeof dir), 0);
    return std::string(dir) + platform::dirSeparator() + name;
}

// A file of the program's own, made, written in two pieces, committed and closed. 0 or the
// error number of the first step that failed.
int writeOwnFile(const std::string& path, const std::string& content) {
    std::intptr_t handle = -1;
    int err = platform::fileCreate(path.c_str(), &handle);
    // Without a created file there is no handle to write to or close, so this error returns at
    // once; later ones go through fileClose first.
    if (err != 0) return err;
    // The second piece takes the remainder, so an odd length loses nothing: 7 bytes go out as 3
    // and 4.
    const std::size_t half = content.size() / 2;
    err = platform::fileWrite(handle, content.data(), half);
    if (err == 0) err = platform::fileWrite(handle, content.data() + half, content.size() - half);
    if (err == 0) err = platform::fileCommit(handle);
    // Closed even after a failed write or commit. The earlier error is the one returned, and the
    // close's own error counts only when all before it went well.
    const int closed = platform::fileClose(handle);
    return err != 0 ? err : closed;
}

// The lines of a text file read through platform/text_files.h.
std::vector<std::string> textLines(const std::string& name) {
    std::vector<std::string> lines;
    platform::TextFile file{};
    EXPECT_EQ(platform::textOpen(name.c_str(), &file), 0) << name;
    // EXPECT_EQ records a failed open but does not stop the function, so a negative slot has to
    // end it before anything is read.
    if (file.slot < 0) return lines;
    for (;;) {
        // The end is asked for before each line, not read off an empty line, so blank lines inside
        // the text are kept as entries.
        bool atEnd = false;
        EXPECT_EQ(platform::textAtEnd(&file, &atEnd), 0);
        if (atEnd) break;
        char line[256];
        std::size_t length = 0;
        EXPECT_EQ(platform::textReadLine(&file, line, sizeof line, &length), 0);
        lines.emplace_back(line, length);
    }
    EXPECT_EQ(platform::textClose(&file), 0);
    return lines;
}

// The check is a plain function pointer, so its lambda can capture nothing: a row finds what it
// needs in the current directory, which prepare has filled from entries.
struct Row {
    const char* name;
    std::vector<Entry> entries;
    void (*check)();
};

// The table is built during static initialisation. hiddenName() therefore asks windowsRules()
// before prepare has run for any row, and that answer must not depend on a prepared directory.
const Row rows[] = {
    {.name = "listing_gives_every_entry_once_with_its_kind_and_hiddenness",
     .entries = {{"a.txt", EntryKind::file, "abc"},
                 {"Long name.text", EntryKind::file, ""},
                 {"sub", EntryKind::directory, ""},
                 {hiddenName(), EntryKind::hidden, "h"}},
     .check =
         [] {
             unsigned char buffer[8192];
             platform::Listing list = platform::listing(buffer, sizeof buffer);
             // The second pass reopens the same listing over the same buffer and must find the
             // same four entries.
             for (bool again : {false, true}) {
                 std::map<std::string, Listed> seen = listAll(&list, again);
                 // Exactly four, so the directory's own "." and ".." must not come through as
                 // entries.
                 ASSERT_EQ(seen.size(), 4u) << (again ? "listed again" : "");
                 for (const char* file : {"a.txt", "Long name.text"}) {
                     ASSERT_EQ(seen.count(file), 1u) << file;
                     // A POSIX directory entry need not carry its type, so a listing may leave the
                     // kind open. The looks at a single name in the next row must settle it.
                     EXPECT_TRUE(seen[file].kind == platform::kindFile ||
                                 seen[file].kind == platform::kindUnknown);
                     EXPECT_FALSE(seen[file].hidden) << file;
                 }
                 ASSERT_EQ(seen.count("sub"), 1u);
                 EXPECT_TRUE(seen["sub"].kind == platform::kindDirectory ||
                             seen["sub"].kind == platform::kindUnknown);
                 ASSERT_EQ(seen.count(hiddenName()), 1u);
                 EXPECT_TRUE(seen[hiddenName()].hidden);
             }
             platform::listClose(&list);
         }},
    {.name = "a_look_at_one_name_tells_its_kind_spelling_and_hiddenness",
     .entries = {{"Mixed.Txt", EntryKind::file, "x"},
                 {"sub", EntryKind::directory, ""},
                 {hiddenName(), EntryKind::hidden, ""}},
     .check =
         [] {
             char spelling[256];
             platform::EntryLook look{};
             ASSERT_EQ(platform::entryLook("Mixed.Txt", &look, spelling, sizeof spelling), 0);
             EXPECT_EQ(look.kind, platform::kindFile);
             EXPECT_FALSE(look.hidden);
             EXPECT_STREQ(spelling, "Mixed.Txt");
             // Another case: the directory's own spelling where names ignore case, else nothing.
             ASSERT_EQ(platform::entryLook("MIXED.TXT", &look, spelling, sizeof spelling), 0);
             // The branch follows what the backend itself says about case. Where case counts, the
             // name is simply absent, and the spelling buffer is not checked because nothing was
             // found to spell.
             if (platform::namesIgnoreCase()) {
                 EXPECT_EQ(look.kind, platform::kindFile);
                 EXPECT_STREQ(spelling, "Mixed.Txt");
             } else {
                 EXPECT_EQ(look.kind, platform::kindNone);
             }
             ASSERT_EQ(platform::entryLook("sub", &look, spelling, sizeof spelling), 0);
             EXPECT_EQ(look.kind, platform::kindDirectory);
             ASSERT_EQ(platform::entryLook(hiddenName().c_str(), &look, spelling, sizeof spelling), 0);
             EXPECT_EQ(look.kind, platform::kindFile);
             EXPECT_TRUE(look.hidden);
             // Absence is an answer, not an error: the call returns 0 and the kind says that
             // nothing is there.
             ASSERT_EQ(platform::entryLook("missing.txt", &look, spelling, sizeof spelling), 0);
             EXPECT_EQ(look.kind, platform::kindNone);
         }},
    {.name = "an_identity_stays_while_the_file_does_and_changes_with_its_bytes",
     .entries = {{"a.txt", EntryKind::file, "abc"},
                 {"b.txt", EntryKind::file, "abc"},
                 {"sub", EntryKind::directory, ""}},
     .check =
         [] {
             FileIdentity first = identityOf("a.txt");
             EXPECT_EQ(first.kind, platform::kindFile);
             EXPECT_EQ(first.size, 3);
             EXPECT_TRUE(sameIdentity(first, identityOf("a.txt")));
             FileIdentity other = identityOf("b.txt");
             // Both files hold the same three bytes, so only volume and file number together can
             // tell them apart. The number alone may occur again on another volume.
             EXPECT_FALSE(first.volume == other.volume && first.file == other.file);
             // The length grows from 3 to 6, so the identities differ by size even if both writes
             // fall into the same tick of the stamping clock.
             backend_test::writeFile("a.txt", "abcdef");
             FileIdentity rewritten = identityOf("a.txt");
             EXPECT_EQ(rewritten.size, 6);
             EXPECT_FALSE(sameIdentity(first, rewritten));
             EXPECT_EQ(identityOf("sub").kind, platform::kindDirectory);
             EXPECT_EQ(identityOf("missing.txt").kind, platform::kindNone);
         }},
    {.name = "a_file_rewritten_in_place_with_its_stamp_set_back_is_changed_by_its_change_time",
     .entries = {{"a.txt", EntryKind::file, "abc"}},
     .check =
         [] {
             const FileIdentity first = identityOf("a.txt");
             // A change time of 0 would mean that none is kept (hasSettled reads it so), and the
             // comparisons below would prove nothing.
             ASSERT_NE(first.changed, 0);
             // Change times come from the clock that stamps files, which moves in ticks: the
             // rewrite comes well after the making.
             constexpr platform::Moment wait = 20000000;  // 20 ms, longer than any tick
             // At most 2000 sleeps, so a clock that stands still cannot hang the test. If the file
             // was changed 5 ms ago, the loop waits about 15 ms more.
             for (int slept = 0; platform::stampClockNow() <= first.changed + wait && slept < 2000; slept++) {
                 platform::sleepMs(1);
             }
             // "xyz" is as long as "abc" and the last-write time is put back, so file, size and
             // stamp all match and only the change time gives the rewrite away.
             backend_test::rewriteKeepingStamp("a.txt", "xyz");
             const FileIdentity rewritten = identityOf("a.txt");
             EXPECT_TRUE(platform::sameFile(first, rewritten));
             EXPECT_EQ(rewritten.size, first.size);
             EXPECT_EQ(rewritten.lastWrite, first.lastWrite);
             EXPECT_NE(rewritten.changed, first.changed);
             EXPECT_FALSE(platform::sameFileUnchanged(first, rewritten));
             // The counterpart of the check before it: two looks with no write between them must
             // count as unchanged, so a comparison that always says "changed" fails here.
             EXPECT_TRUE(platform::sameFileUnchanged(rewritten, identityOf("a.txt")));
         }},
    {.name = "a_text_file_reads_as_written_and_its_stamp_is_its_identitys",
     .entries = {{"t.txt", EntryKind::file,
                  "line 1\r\nline 2\n\x1a"
                  "after"},
                 {"sub", EntryKind::directory, ""}},
     .check =
         [] {
             platform::Moment stamp = 0;
             // Reading is by raw bytes: line ends stay as they are, and the control character
             // 0x1a, an end of file to some DOS text readers, does not cut the text short. The
             // literal is split after \x1a because a hex escape takes in every hex digit that
             // follows, and the "af" of "after" would join it.
             EXPECT_EQ(readAll("t.txt", &stamp),
                       "line 1\r\nline 2\n\x1a"
                       "after");
             // isFileNewer takes its stamp from the opened file or, in a later batch of a watch,
             // from the identity, so the two sources must agree.
             EXPECT_EQ(stamp, identityOf("t.txt").lastWrite);
             std::intptr_t handle = -1;
             platform::Moment unused = 0;
             // For a directory any error will do, while a missing file must give exactly
             // errorNotFound().
             EXPECT_NE(platform::fileOpenRead("sub", &handle, &unused), 0);
             EXPECT_EQ(platform::fileOpenRead("missing.txt", &handle, &unused), platform::errorNotFound());
         }},
    {.name = "a_file_written_after_the_stamping_clock_was_read_is_not_stamped_earlier",
     .entries = {},
     .check =
         [] {
             const platform::Moment before = platform::stampClockNow();
             backend_test::writeFile("new.txt", "n");
             const platform::Moment step = platform::stampStep("");
             // Also keeps the remainder below from dividing by zero.
             ASSERT_GE(step, 1);
             // The file's stamp may be rounded down to the step, so the clock reading is rounded
             // the same way. With a 2 s step and a reading of 7 s, a stamp of 6 s still passes;
             // with a step of 1 nothing is taken off.
             EXPECT_GE(identityOf("new.txt").lastWrite, before - before % step);
         }},
    {.name = "the_stamping_clock_never_leads_the_fine_one_and_a_file_written_once_it_has_passed_is_later",
     .entries = {},
     .check =
         [] {
             // With a coarser step the stamp would be rounded down and could land at or before the
             // fine reading, so the strict comparison at the end of this row needs the finest
             // step.
             ASSERT_EQ(platform::stampStep(""), 1);
             for (int i = 0; i < 100; i++) {
                 // The stamping clock is read first. In the other order, time passing between the
                 // two calls could put it ahead without any fault of the backend.
                 const platform::Moment stamping = platform::stampClockNow();
                 ASSERT_LE(stamping, platform::clockNow()) << i;
             }
             for (int round = 0; round < 5; round++) {
                 // The same wait as between takeStartStamp and awaitStampClock: note the fine
                 // clock, then hold back until the stamping clock has gone past it.
                 const platform::Moment fine = platform::clockNow();
                 int slept = 0;
                 while (platform::stampClockNow() <= fine && slept < 1000) {
                     platform::sleepMs(1);
                     slept++;
                 }
                 // The loop gives up after 1000 sleeps, and this turns a clock that never moves on
                 // into a failure with a reason.
                 ASSERT_LT(slept, 1000) << "the stamping clock stands still";
                 backend_test::writeFile("later.txt", "l");
                 // Strictly later, because isStampNew counts a file as new against the start only
                 // when its stamp is greater than startStamp.
                 EXPECT_GT(identityOf("later.txt").lastWrite, fine) << round;
             }
         }},
    {.name = "a_dos_stamp_is_the_moment_in_two_second_steps",
     .entries = {{"stamped.txt", EntryKind::file, "s"}},
     .check =
         [] {
             const platform::Moment stamp = identityOf("stamped.txt").lastWrite;
             const std::uint32_t dos = platform::dosStampOf(stamp);
             ASSERT_NE(dos, 0u);
             // The checks unpack the fields from the top: 7 bits of years since 1980, 4 of month,
             // 5 of day, 5 of hour, 6 of minute and 5 of halved seconds. The year 2025 is stored
             // as 45.
             EXPECT_GE((dos >> 25) + 1980, 2025u);
             EXPECT_GE((dos >> 21) & 15, 1u);
             EXPECT_LE((dos >> 21) & 15, 12u);
             EXPECT_GE((dos >> 16) & 31, 1u);
             EXPECT_LE((dos >> 11) & 31, 23u);
             EXPECT_LE((dos >> 5) & 63, 59u);
             // Zones lie whole minutes from UTC: the seconds are UTC's, halved.
             constexpr platform::Moment second = 1000000000LL;
             // An odd second is rounded down: at second 59 the field holds 29, which doubles to
             // 58, and 59 / 2 * 2 gives 58 as well.
             EXPECT_EQ((dos & 31) * 2, static_cast<std::uint32_t>(stamp / second % 60 / 2 * 2));
             // The start of the two-second step. Its first and last nanosecond must give the same
             // DOS stamp, and the nanosecond after it the next one.
             const platform::Moment step = stamp - stamp % (2 * second);
             EXPECT_EQ(platform::dosStampOf(step), dos);
             EXPECT_EQ(platform::dosStampOf(step + 2 * second - 1), dos);
             EXPECT_NE(platform::dosStampOf(step + 2 * second), dos);
             EXPECT_NE(platform::dosStampOf(platform::clockNow()), 0u);
             // 1979-06-01 and 2108-06-01, far from the bounds in every zone.
             EXPECT_EQ(platform::dosStampOf(297043200LL * second), 0u);
             // Seven bits of years reach 1980 + 127 = 2107, so a moment in 2108 cannot be
             // expressed and the answer is 0.
             EXPECT_EQ(platform::dosStampOf(4367952000LL * second), 0u);
         }},
    {.name = "an_own_file_made_written_and_committed_reads_back_by_its_full_path",
     .entries = {{"sub", EntryKind::directory, ""}},
     .check =
         [] {
             const std::string path = fullPath(std::string("sub") + platform::dirSeparator() + "own.txt");
             const std::string text = "first line\r\nsecond \xc3\xa4\r\n\r\nlast";
             ASSERT_EQ(writeOwnFile(path, text), 0);
             // The line reader drops the line ends, keeps the blank third line and also gives the
             // last line, which has no end of its own. readAll below returns the same file with
             // every byte.
             EXPECT_EQ(textLines(path),
                       (std::vector<std::string>{"first line", "second \xc3\xa4", "", "last"}));
             platform::Moment stamp = 0;
             EXPECT_EQ(readAll(path.c_str(), &stamp), text);
             const FileIdentity made = identityOf(path.c_str());
             EXPECT_EQ(made.kind, platform::kindFile);
             // The size counts bytes: 12 + 11 + 2 + 4 = 29, with the two-byte UTF-8 letter counted
             // as two.
             EXPECT_EQ(made.size, static_cast<std::int64_t>(text.size()));
             EXPECT_EQ(made.lastWrite, stamp);
             EXPECT_EQ(platform::fileRemove(path.c_str()), 0);
             EXPECT_EQ(identityOf(path.c_str()).kind, platform::kindNone);
         }},
    {.name = "a_taken_name_is_not_made_anew_and_its_file_stays_as_it_was",
     .entries = {{"taken.txt", EntryKind::file, "old bytes"}, {"sub", EntryKind::directory, ""}},
     .check =
         [] {
             const FileIdentity before = identityOf("taken.txt");
             // A directory holds its name just as a file does, so making a file must fail for
             // both.
             for (const std::string& taken : {fullPath("taken.txt"), fullPath("sub")}) {
                 std::intptr_t handle = -1;
                 EXPECT_NE(platform::fileCreate(taken.c_str(), &handle), 0) << taken;
             }
             platform::Moment stamp = 0;
             EXPECT_EQ(readAll(fullPath("taken.txt").c_str(), &stamp), "old bytes");
             // Catches a create that fails only after emptying or touching the old file: its size
             // or last-write time would have moved.
             EXPECT_TRUE(sameIdentity(before, identityOf("taken.txt")));
         }},
    {.name = "a_replace_puts_the_new_file_under_the_old_name_in_one_step",
     .entries = {{"memory.txt", EntryKind::file, "old memory"}},
     .check =
         [] {
             const std::string memory = fullPath("memory.txt");
             const std::string fresh = fullPath("memory.new");
             ASSERT_EQ(writeOwnFile(fresh, "new memory"), 0);
             // Noted before the replace, so the check after it shows that the very same file now
             // bears the old name and no copy was made.
             const FileIdentity written = identityOf(fresh.c_str());
             ASSERT_EQ(platform::fileReplace(fresh.c_str(), memory.c_str()), 0);
             EXPECT_EQ(identityOf(fresh.c_str()).kind, platform::kindNone);
             EXPECT_TRUE(sameIdentity(written, identityOf(memory.c_str())));
             EXPECT_EQ(textLines(memory), std::vector<std::string>{"new memory"});
             // Onto a name nothing has, as at the first save.
             const std::string other = fullPath("other.txt");
             ASSERT_EQ(platform::fileReplace(memory.c_str(), other.c_str()), 0);
             EXPECT_EQ(identityOf(memory.c_str()).kind, platform::kindNone);
             EXPECT_TRUE(sameIdentity(written, identityOf(other.c_str())));
             // memory.txt was moved away just above, so there is no source left and the replace
             // has to report an error.
             EXPECT_NE(platform::fileReplace(memory.c_str(), other.c_str()), 0);
         }},
    {.name = "a_deleted_file_is_gone_from_looks_and_listings",
     .entries = {{"a.txt", EntryKind::file, "abc"}, {"b.txt", EntryKind::file, ""}},
     .check =
         [] {
             EXPECT_EQ(platform::fileRemove("a.txt"), 0);
             EXPECT_EQ(identityOf("a.txt").kind, platform::kindNone);
             std::map<std::string, Listed> seen = listNow();
             EXPECT_EQ(seen.count("a.txt"), 0u);
             EXPECT_EQ(seen.count("b.txt"), 1u);
             // Removing a missing name is an error here, unlike fileRemoveIfSame, which answers 0
             // and reports through removed that nothing was deleted.
             EXPECT_NE(platform::fileRemove("a.txt"), 0);
         }},
    {.name = "a_listing_opened_after_a_deletion_does_not_show_the_file",
     .entries = {{"a.txt", EntryKind::file, "a"}, {"b.txt", EntryKind::file, "b"}},
     .check =
         [] {
             // An older listing stays open meanwhile: what it holds is no answer for a new one.
             unsigned char buffer[8192];
             platform::Listing older = platform::listing(buffer, sizeof buffer);
             ASSERT_EQ(platform::listOpen(&older, ""), 0);
             platform::ListEntry entry{};
             int err = 0;
             // One entry is read so that the older listing is truly under way, perhaps with b.txt
             // already in its buffer, when the file is deleted.
             ASSERT_TRUE(platform::listNext(&older, &entry, &err));
             ASSERT_EQ(platform::fileRemove("b.txt"), 0);
             const std::map<std::string, Listed> seen = listNow();
             EXPECT_EQ(seen.count("b.txt"), 0u);
             EXPECT_EQ(seen.count("a.txt"), 1u);
             platform::listClose(&older);
         }},
    {.name = "a_file_made_during_an_open_listing_comes_once_or_not_at_all",
     .entries = {{"a.txt", EntryKind::file, "a"}, {"b.txt", EntryKind::file, "b"}},
     .check =
         [] {
             unsigned char buffer[8192];
             platform::Listing list = platform::listing(buffer, sizeof buffer);
             ASSERT_EQ(platform::listOpen(&list, ""), 0);
             platform::ListEntry entry{};
             int err = 0;
             std::map<std::string, int> seen;
             // The listing has begun before the new file is made. From then on a system may show
             // the newcomer or not, but must neither repeat nor drop the entries that were there
             // before.
             ASSERT_TRUE(platform::listNext(&list, &entry, &err));
             seen[entry.name]++;
             backend_test::writeFile("made.txt", "m");
             while (platform::listNext(&list, &entry, &err)) seen[entry.name]++;
             EXPECT_EQ(err, 0);
             platform::listClose(&list);
             EXPECT_EQ(seen["a.txt"], 1);
             EXPECT_EQ(seen["b.txt"], 1);
             // Looking up a name that was never listed adds it with a count of 0, so this holds
             // whether the file came once or not at all.
             EXPECT_LE(seen["made.txt"], 1);
             // A listing opened after it shows it.
             EXPECT_EQ(listNow().count("made.txt"), 1u);
         }},
    {.name = "a_delete_of_a_noted_file_takes_that_file_and_no_other_under_its_name",
     .entries = {{"noted.txt", EntryKind::file, "noted"},
                 {"replaced.txt", EntryKind::file, "first"},
                 {"guarded.txt", EntryKind::file, "guarded"}},
     .check =
         [] {
             const FileIdentity noted = identityOf("noted.txt");
             const FileIdentity first = identityOf("replaced.txt");
             // Another program puts a file of its own under the name since the look.
             ASSERT_EQ(platform::fileRemove("replaced.txt"), 0);
             // The system may give the new file the number of the removed one, so the name and
             // number alone prove little. The size differs as well, 11 bytes against 5.
             backend_test::writeFile("replaced.txt", "second file");
             // A protected file; the protection moves its change time, so it is noted after.
             ASSERT_TRUE(backend_test::protect("guarded.txt", true)) << "no protection here";
             const FileIdentity guarded = identityOf("guarded.txt");
             struct Case {
                 const char* name;
                 const FileIdentity* noted;
                 bool removed;
                 bool refused;  // an error number comes back
             };
             // The order matters: the second case relies on the first having deleted noted.txt. A
             // name that is gone or taken by another file is no error, only removed = false; an
             // error number comes back just for the file the system protects.
             const Case cases[] = {
                 {"noted.txt", &noted, true, false},
                 {"noted.txt", &noted, false, false},  // gone by now
                 {"replaced.txt", &first, false, false},
                 {"guarded.txt", &guarded, false, true},
             };
             for (const Case& c : cases) {
                 // kept and removed start with values the checks below would reject, so a call
                 // that leaves either one unset fails the row.
                 char kept[platform::pathCapacity] = "x";
                 bool removed = !c.removed;
                 const int err = platform::fileRemoveIfSame(c.name, *c.noted, &removed, kept, sizeof kept);
                 EXPECT_EQ(err != 0, c.refused) << c.name << " " << err;
                 EXPECT_EQ(removed, c.removed) << c.name;
                 EXPECT_STREQ(kept, "") << c.name;
             }
             // Taken off again before the row ends, so that the protection does not stand in the
             // way when the next prepare clears the directory.
             EXPECT_TRUE(backend_test::protect("guarded.txt", false));
             EXPECT_EQ(identityOf("noted.txt").kind, platform::kindNone);
             std::map<std::string, Listed> seen = listNow();
             EXPECT_EQ(seen.size(), 2u);
             platform::Moment stamp = 0;
             EXPECT_EQ(readAll("replaced.txt", &stamp), "second file");
             EXPECT_EQ(readAll("guarded.txt", &stamp), "guarded");
         }},
    {.name = "a_watch_reports_names_made_and_deleted_after_it_was_set",
     .entries = {{"a.txt", EntryKind::file, "abc"}},
     .check =
         [] {
             // Nothing changed yet: quiet (every backend here has reports).
             platform::watchStart("");
             EXPECT_EQ(platform::watchReport(), platform::watchQuiet);
             backend_test::writeFile("made.txt", "m");
             // Another program's change may reach the watch a moment late (Windows).
             int report = platform::watchReport();
             // Asks every 10 ms for up to 2 s and stops at the first report that is not quiet, so
             // a prompt backend loses no time.
             for (int waited = 0; report == platform::watchQuiet && waited < 2000; waited += 10) {
                 std::this_thread::sleep_for(std::chrono::milliseconds(10));
                 report = platform::watchReport();
             }
             EXPECT_NE(report, platform::watchQuiet);
             // Starting the watch again clears the report about made.txt, so what is reported next
             // can come only from the deletion.
             platform::watchStart("");
             EXPECT_EQ(platform::watchReport(), platform::watchQuiet);
             EXPECT_EQ(platform::fileRemove("a.txt"), 0);
             // Asked once, with no waiting: a deletion made by the program itself must show in the
             // very next report.
             EXPECT_NE(platform::watchReport(), platform::watchQuiet);
         }},
    {.name = "a_program_ends_with_its_exit_code_and_a_missing_one_does_not_start",
     .entries = {},
     .check =
         [] {
             for (int code : {0, 3}) {
                 std::vector<std::string> words = backend_test::programEnding(code);
                 // The pointers borrow from words, which must live until the program has ended.
                 // The null pointer added last marks the end of the list.
                 std::vector<const char*> argv;
                 for (const std::string& w : words) argv.push_back(w.c_str());
                 argv.push_back(nullptr);
                 // Filled with values no successful run gives, so a field the call does not set
                 // fails the checks.
                 platform::ProgramResult result{platform::ProgramEnd(-1), -1, false};
                 // The return value tells only whether the program could be started and waited
                 // for. An exit code of 3 is still a 0 here and shows in result.exitCode.
                 ASSERT_EQ(platform::programRunWait(argv[0], argv.data(), &result), 0) << code;
                 EXPECT_EQ(result.kind, 0) << code;
                 EXPECT_EQ(result.exitCode, code);
             }
             const std::string missing = backend_test::missingProgram();
             const char* argv[] = {missing.c_str(), nullptr};
             platform::ProgramResult result{platform::ProgramEnd(-1), -1, false};
             // A program that cannot start must come back as an error number, not as a run with
             // some exit code.
             EXPECT_NE(platform::programRunWait(argv[0], argv, &result), 0);
         }},
};

// GoogleTest finds this by argument lookup and prints the row's name; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class Behaviour : public testing::TestWithParam<Row> {};

TEST_P(Behaviour, OfEveryBackend) {
    // Must come before the check, since the rows use names relative to the directory made here. An
    // ASSERT that fails inside a check leaves only that check.
    backend_test::prepare(GetParam().entries);
    GetParam().check();
}

INSTANTIATE_TEST_SUITE_P(Rows, Behaviour, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<Row>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names and wants each one unique, so a new row's name has to keep to
                             // that.
                             return std::string(info.param.name);
                         });

}  // namespace
