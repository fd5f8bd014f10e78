// The fake platform: every primitive of platform.h over an in-memory world: a directory of
// entries, the program's own files by full path, a console, a clock and a table of programs. The
// rules over them are platform/common/'s, as on every system; nothing of them is copied here.

#include "platform/fake/fake_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/common/catalog.h"
#include "platform/common/errno_numbers.h"
#include "platform/common/language.h"
#include "platform/common/name_view.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

struct Open {
    bool used = false;
    std::size_t file = 0;
    std::size_t offset = 0;
    bool writing = false;  // made by fileCreate: written, never read
};

struct FakeState {
    fake::World world;
    fake::Outcome out;
    std::vector<bool> deleted;
    std::vector<unsigned long> serial;  // a new number whenever a file is made or replaced
    unsigned long nextSerial = 1;
    std::vector<platform::Moment> changed;  // each file's change time: its stamp as the world gives
                                            // it, then moved on by every change of the fake's own
    platform::Moment lastChange = 0;        // the latest change time given
    unsigned long installs = 0;             // every world is a directory of its own
    unsigned long nameChanges = 0;          // names made or deleted in the directory so far
    unsigned long watchedAt = 0;            // nameChanges when the watch was set
    std::vector<bool> decoderUsed;
    std::size_t keyPos = 0;
    int pendingScan = -1;
    bool breakNoted = false;
    bool stopMode = false;       // stopOnRequest was called: the break key asks for a stop
    bool stopAsked = false;      // a stop was asked for
    std::size_t arrivalPos = 0;  // the next event of world.arrivals
    int waitedMs = 0;            // waited towards it
    int sleptMs = 0;             // slept, not yet a whole hundredth on the clock
    Open opens[8];
    std::jmp_buf exit{};
};

FakeState st;

std::string lowerCase(std::string s) {
    for (char& c : s) c = platform::lower(c);
    return s;
}

bool windowsRules() { return st.world.rules == fake::Rules::windows; }
char separator() { return windowsRules() ? '\\' : '/'; }
// The characters that give a name a directory part.
const char* pathMarks() { return windowsRules() ? "\\/:" : "/"; }
bool isBare(const std::string& name) { return name.find_first_of(pathMarks()) == std::string::npos; }

long exactFile(const std::string& name) {
    for (std::size_t i = 0; i < st.world.files.size(); i++) {
        if (!st.deleted[i] && st.world.files[i].name == name) return static_cast<long>(i);
    }
    return -1;
}

// A path into the current directory as its bare name; any other name as it is.
std::string localName(const char* path) {
    std::string name = path;
    std::string prefix = st.world.cwd + separator();
    std::string here = std::string(".") + separator();
    if (name.compare(0, prefix.size(), prefix) == 0) name = name.substr(prefix.size());
    if (name.compare(0, 2, here) == 0) name = name.substr(2);
    return name;
}

// The file of exactly this name: a path into the current directory as its bare name; on
// Windows found regardless of case, as the system finds it.
long findFile(const char* path) {
    std::string name = localName(path);
    long exact = exactFile(name);
    if (exact >= 0 || !windowsRules()) return exact;
    for (std::size_t i = 0; i < st.world.files.size(); i++) {
        if (!st.deleted[i] && lowerCase(st.world.files[i].name) == lowerCase(name))
            return static_cast<long>(i);
    }
    return -1;
}

// The current directory named as listOpen takes a directory, or by a path into it.
bool isCurrent(const std::string& dir) {
    auto stripped = [](std::string d) {
        while (!d.empty() && (d.back() == separator() || d.back() == '/')) d.pop_back();
        return d;
    };
    std::string d = stripped(dir);
    return d.empty() || d == "." || d == stripped(st.world.cwd);
}

platform::FileKind kindOf(const fake::File& f) {
    if (f.directory) return platform::kindDirectory;
    return f.special ? platform::kindOther : platform::kindFile;
}

bool hiddenName(const fake::File& f) { return f.hidden || (!f.name.empty() && f.name[0] == '.'); }

// Moves the change time of file i on: to the clock, and past every change time given before, so
// that each change shows however many come at one moment of the clock.
void moveChange(std::size_t i) {
    platform::Moment next = std::max(st.lastChange, st.changed[i]) + 1;
    st.lastChange = std::max(next, fake::momentOf(st.world.clock));
    st.changed[i] = st.lastChange;
}

// A new entry of the world, after every other, made now.
void appendFile(const fake::File& f) {
    st.world.files.push_back(f);
    st.deleted.push_back(false);
    st.serial.push_back(st.nextSerial++);
    st.changed.push_back(0);
    moveChange(st.world.files.size() - 1);
}

// A file the decoder writes replaces the file of exactly that name, as on Linux.
void addFile(const fake::File& f) {
    long i = exactFile(f.name);
    if (i >= 0) {
        st.world.files[static_cast<std::size_t>(i)] = f;
        st.serial[static_cast<std::size_t>(i)] = st.nextSerial++;
        moveChange(static_cast<std::size_t>(i));
        return;
    }
    appendFile(f);
    st.nameChanges++;
}

// The name in a part header line's name field, to its first blank; the long name of the line
// after it ("/name///..."), when there is one.
std::string originalOf(const std::string& content) {
    std::size_t at = content.find("go_7+");
    if (at != 1 && (at == std::string::npos || content[at - 2] != '\n')) return "";
    std::size_t lineStart = at - 1;
    std::size_t lineEnd = content.find_first_of("\r\n", lineStart);
    std::string line =
        content.substr(lineStart, lineEnd == std::string::npos ? std::string::npos : lineEnd - lineStart);
    if (line.size() <= 19) return "";
    std::string name = line.substr(19, 12);
    name = name.substr(0, name.find(' '));
    if (lineEnd == std::string::npos) return name;
    std::size_t next = content.find_first_not_of("\r\n", lineEnd);
    if (next != std::string::npos && content[next] == '/') {
        std::size_t stop = content.find('/', next + 1);
        if (stop != std::string::npos && stop > next + 1) return content.substr(next + 1, stop - next - 1);
    }
    return name;
}

// The original's length from a part header line (the seven digits after the name field), 0
// without one.
std::size_t originalLengthOf(const std::string& content) {
    const std::size_t at = content.find("go_7+");
    if (at == std::string::npos || at < 1) return 0;
    const std::string line = content.substr(at - 1, content.find_first_of("\r\n", at) - (at - 1));
    if (line.size() < 39 || line[31] != ' ') return 0;
    std::size_t length = 0;
    for (std::size_t i = 32; i < 39; i++) {
        if (line[i] < '0' || line[i] > '9') return 0;
        length = length * 10 + static_cast<std::size_t>(line[i] - '0');
    }
    return length;
}

int emit(const std::string& text) {
    if (!st.world.failAfter.empty() && st.out.transcript.find(st.world.failAfter) != std::string::npos) {
        return st.world.failErrno;
    }
    st.out.transcript += text;
    if (!st.world.breakAfter.empty() && st.out.transcript.find(st.world.breakAfter) != std::string::npos) {
        (st.stopMode ? st.stopAsked : st.breakNoted) = true;
        st.world.breakAfter.clear();
    }
    return 0;
}

const char* envOf(const fake::World& world, const char* name) {
    for (const auto& [key, value] : world.env) {
        if (key == name) return value.c_str();
    }
    return nullptr;
}

// The folder of the program's own files as the backend of the world's rules names it from the
// world's environment; empty where it names none.
std::string stateFolderOf(const fake::World& world) {
    auto trimmed = [](std::string dir, const char* marks) {
        while (!dir.empty() && std::strchr(marks, dir.back()) != nullptr) dir.pop_back();
        return dir;
    };
    if (world.rules == fake::Rules::windows) {
        const char* base = envOf(world, "LOCALAPPDATA");
        return base == nullptr || base[0] == '\0' ? "" : trimmed(base, "\\/") + "\\Zwirbelhut";
    }
    const char* xdg = envOf(world, "XDG_STATE_HOME");
    if (xdg != nullptr && xdg[0] == '/') return trimmed(xdg, "/") + "/zwirbelhut";
    const char* home = envOf(world, "HOME");
    return home == nullptr || home[0] == '\0' ? "" : trimmed(home, "/") + "/.local/state/zwirbelhut";
}

// True when the path lies in the world's state folder (on Windows regardless of case).
bool inStateFolder(const fake::World& world, const std::string& path) {
    const std::string folder = stateFolderOf(world);
    if (folder.empty()) return false;
    const std::string prefix = folder + (world.rules == fake::Rules::windows ? '\\' : '/');
    if (path.size() <= prefix.size()) return false;
    const std::string head = path.substr(0, prefix.size());
    return world.rules == fake::Rules::windows ? lowerCase(head) == lowerCase(prefix) : head == prefix;
}

// The moment, taken as UTC, as a table writes it.
fake::DateTime dateTimeOf(platform::Moment moment) {
    constexpr long long nsPerSecond = 1000000000LL;
    long long seconds = moment / nsPerSecond;
    long long ns = moment % nsPerSecond;
    if (ns < 0) {
        seconds--;
        ns += nsPerSecond;
    }
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    if (rest < 0) {
        days--;
        rest += 86400;
    }
    // The proleptic Gregorian calendar from days since 1970-01-01 (momentOf the other way).
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return fake::DateTime{year,
                          month,
                          static_cast<int>(doy - (153 * mp + 2) / 5 + 1),
                          static_cast<int>(rest / 3600),
                          static_cast<int>(rest / 60 % 60),
                          static_cast<int>(rest % 60),
                          static_cast<int>(ns / 10000000LL)};
}

// The open slot of a file made by fileCreate, or null.
Open* writingSlot(std::intptr_t handle) {
    if (handle < 0 || handle >= static_cast<std::intptr_t>(sizeof st.opens / sizeof st.opens[0]))
        return nullptr;
    Open& o = st.opens[handle];
    return o.used && o.writing ? &o : nullptr;
}

}  // namespace

namespace fake {

void install(const World& world) {
    // The files of the state folder of the world before, with their identities, when asked for.
    struct Kept {
        File file;
        unsigned long serial;
        platform::Moment changed;
    };
    std::vector<Kept> kept;
    if (world.keepState || world.nextDay) {
        for (std::size_t i = 0; i < st.world.files.size(); i++) {
            if (!st.deleted[i] && (world.nextDay || inStateFolder(st.world, st.world.files[i].name))) {
                kept.push_back(Kept{st.world.files[i], st.serial[i], st.changed[i]});
            }
        }
    }
    st.world = world;
    st.out = Outcome{};
    if (world.decoderInPath) {
        // In the first directory of PATH, or where the system keeps programs.
        const bool windows = world.rules == Rules::windows;
        std::string dir = windows ? "C:\\DOS" : "/usr/bin";
        for (const auto& [key, value] : world.env) {
            if (key == "PATH" && !value.empty()) dir = value.substr(0, value.find(windows ? ';' : ':'));
        }
        File decoder;
        decoder.name = dir + (windows ? "\\7PLUS.EXE" : "/7plus");
        decoder.executable = true;
        st.world.files.push_back(decoder);
    }
    st.deleted.assign(st.world.files.size(), false);
    st.serial.clear();
    st.changed.clear();
    st.lastChange = 0;
    for (std::size_t i = 0; i < st.world.files.size(); i++) {
        st.serial.push_back(st.nextSerial++);
        st.changed.push_back(momentOf(st.world.files[i].stamp));
    }
    for (const Kept& k : kept) {
        if (exactFile(k.file.name) >= 0) continue;
        st.world.files.push_back(k.file);
        st.deleted.push_back(false);
        st.serial.push_back(k.serial);
        st.changed.push_back(k.changed);
    }
    if (!world.nextDay) st.installs++;
    st.sleptMs = 0;
    st.decoderUsed.assign(st.world.decoder.size(), false);
    st.keyPos = 0;
    st.pendingScan = -1;
    st.breakNoted = false;
    st.stopMode = false;
    st.stopAsked = false;
    st.arrivalPos = 0;
    st.waitedMs = 0;
    platform::namesSetRoom(world.aliasRoom);
    for (Open& o : st.opens) o = Open{};
    platform::chooseLanguage();
}

void writeFile(File file) {
    file.stamp = st.world.clock;
    addFile(file);
}

void rewriteKeepingStamp(const std::string& name, const std::string& content) {
    const long i = exactFile(name);
    if (i < 0) return;
    st.world.files[static_cast<std::size_t>(i)].content = content;
    moveChange(static_cast<std::size_t>(i));
}

void protect(const std::string& name, bool on) {
    const long i = exactFile(name);
    if (i < 0) return;
    st.world.files[static_cast<std::size_t>(i)].readOnly = on;
    moveChange(static_cast<std::size_t>(i));
}

std::jmp_buf& exitPoint() { return st.exit; }

platform::Moment momentOf(const DateTime& t) {
    // Days from 1970-01-01 on the proleptic Gregorian calendar.
    int y = t.year - (t.month <= 2 ? 1 : 0);
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    long long doy = (153 * (t.month + (t.month > 2 ? -3 : 9)) + 2) / 5 + t.day - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    long long days = era * 146097 + doe - 719468;
    long long seconds = days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
    return seconds * 1000000000LL + t.hundredths * 10000000LL;
}

Outcome collect() {
    Outcome o = st.out;
    for (std::size_t i = 0; i < st.world.files.size(); i++) {
        const File& f = st.world.files[i];
        if (!st.deleted[i] && isBare(f.name)) o.files.push_back(f);
    }
    o.keysLeft = static_cast<int>(st.world.keys.size() - st.keyPos);
    return o;
}

}  // namespace fake

namespace platform {

void platformInit(int, char**) {}

void platformExit(int status) {
    st.out.status = status;
    std::longjmp(st.exit, 1);
}

int argCount() { return static_cast<int>(st.world.args.size()); }
const char* argAt(int index) { return st.world.args[static_cast<std::size_t>(index - 1)].c_str(); }

const char* envValue(const char* name) {
    for (const auto& [key, value] : st.world.env) {
        if (key == name) return value.c_str();
    }
    return nullptr;
}

int consoleInit() { return 0; }
int consoleWrite(const char* text, std::size_t length) { return emit(std::string(text, length)); }
int consoleLineEnd() { return emit(windowsRules() ? "\r\n" : "\n"); }
int consoleIntensity(bool high) { return emit(high ? "{H}" : "{L}"); }
int consoleRestore() { return emit("{R}"); }
int consoleFlush() { return 0; }
void errorLine(const char* text) { st.out.errors += std::string(text) + "\n"; }

int readKey(int* code) {
    if (st.stopAsked) return keyBreak;
    if (st.pendingScan >= 0) {
        *code = st.pendingScan;
        st.pendingScan = -1;
        return keyOk;
    }
    if (st.keyPos >= st.world.keys.size()) return keyEnd;
    int key = st.world.keys[st.keyPos++];
    if (key == fake::breakKey) {
        if (st.stopMode) st.stopAsked = true;
        return keyBreak;
    }
    if (key >= 256) {  // a key without a character: 0 now, its scan code next
        st.pendingScan = key - 256;
        key = 0;
    }
    *code = key;
    return keyOk;
}

bool breakPending() { return st.breakNoted; }

char dirSeparator() { return separator(); }
char listSeparator() { return windowsRules() ? ';' : ':'; }
const char* decoderFileName() { return windowsRules() ? "7PLUS.EXE" : "7plus"; }
const char* commandName() { return windowsRules() ? "ZWIRB" : "zwirb"; }
bool decoderIndexApart() { return !windowsRules(); }

int currentDirectory(char* buffer, std::size_t capacity) {
    if (st.world.cwd.size() + 1 > capacity) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, st.world.cwd.c_str(), st.world.cwd.size() + 1);
    return 0;
}

// POSIX starts a program by its exact name and only when it may be executed; Windows finds it
// regardless of case, and any file is a program to try.
FileInfo programInfo(const char* path) {
    for (std::size_t i = 0; i < st.world.files.size(); i++) {
        const fake::File& f = st.world.files[i];
        if (st.deleted[i]) continue;
        if (windowsRules() ? lowerCase(f.name) != lowerCase(path) : f.name != path) continue;
        if (f.directory) return FileInfo{kindDirectory, false};
        return FileInfo{kindFile, windowsRules() || f.executable};
    }
    return FileInfo{kindNone, false};
}

bool hasDirectoryPart(const char* name) { return std::strpbrk(name, pathMarks()) != nullptr; }
bool namesIgnoreCase() { return windowsRules(); }

int errorNotFound() { return ENOENT; }
int errorNameTooLong() { return ENAMETOOLONG; }
int errorTooManyOpen() { return EMFILE; }
int errorBadHandle() { return EBADF; }
bool errorOfTheMachine(int error) { return errnoOfTheMachine(error); }

// A listing of the current directory, read from the world as it is now; its handle is the
// place of the next entry.
int listOpen(Listing* list, const char* dir) {
    if (!isCurrent(dir)) return ENOENT;
    list->handle = 0;
    return 0;
}

bool listNext(Listing* list, ListEntry* entry, int* err) {
    *err = 0;
    while (list->handle >= 0 && static_cast<std::size_t>(list->handle) < st.world.files.size()) {
        const auto i = static_cast<std::size_t>(list->handle++);
        const fake::File& f = st.world.files[i];
        if (st.deleted[i] || f.name.empty() || !isBare(f.name)) continue;
        *entry = ListEntry{f.name.c_str(), kindOf(f), hiddenName(f)};
        return true;
    }
    return false;
}

void listClose(Listing* list) { list->handle = -1; }

int entryLook(const char* name, EntryLook* look, char* spelling, std::size_t capacity) {
    *look = EntryLook{kindNone, false};
    long i = findFile(name);
    if (i < 0) return 0;
    const fake::File& f = st.world.files[static_cast<std::size_t>(i)];
    if (f.name.size() + 1 > capacity) return ENAMETOOLONG;
    std::memcpy(spelling, f.name.c_str(), f.name.size() + 1);
    look->kind = kindOf(f);
    look->hidden = hiddenName(f);
    return 0;
}

int fileRemove(const char* name) {
    long i = findFile(name);
    if (i < 0) return ENOENT;
    if (st.world.files[static_cast<std::size_t>(i)].readOnly) return EACCES;
    st.deleted[static_cast<std::size_t>(i)] = true;
    st.nameChanges++;
    return 0;
}

// Looked at and deleted in one step: no other program runs meanwhile.
int fileRemoveIfSame(const char* name, const FileIdentity& noted, bool* removed, char* kept,
                     std::size_t capacity) {
    *removed = false;
    if (capacity > 0) kept[0] = '\0';
    FileIdentity now{};
    fileIdentity(name, &now);
    if (!sameFileUnchanged(now, noted)) return 0;
    const int err = fileRemove(name);
    *removed = err == 0;
    return err;
}

int decoderSpelling(const char* real, char* out, std::size_t capacity) {
    std::size_t length = std::strlen(real);
    if (length + 1 > capacity) return ENAMETOOLONG;
    std::memcpy(out, real, length + 1);
    return 0;
}

// The fake's decoder reads every name, as the POSIX one: nothing is linked.
int linkBaseFree(char*, std::size_t) { return ENOTSUP; }
int linkMake(const char*, const char*) { return ENOTSUP; }
int linksRemove(char* stays, std::size_t capacity) {
    if (capacity > 0) stays[0] = '\0';
    return 0;
}
int linksSweep(char* left, std::size_t capacity) {
    if (capacity > 0) left[0] = '\0';
    return 0;
}

// Reports whether a name was made or deleted since the watch was set; the directory never goes.
void watchStart(const char*) { st.watchedAt = st.nameChanges; }
int watchReport() { return st.nameChanges == st.watchedAt ? watchQuiet : watchNames; }
bool watchSeesAll() { return st.world.watchSeesAll; }

int fileOpenRead(const char* name, std::intptr_t* handle, Moment* lastWrite) {
    long i = findFile(name);
    if (i < 0) return ENOENT;
    const fake::File& f = st.world.files[static_cast<std::size_t>(i)];
    if (f.directory) return EISDIR;
    if (f.openError != 0) return f.openError;
    if (f.special) return EINVAL;
    for (std::size_t o = 0; o < sizeof st.opens / sizeof st.opens[0]; o++) {
        if (st.opens[o].used) continue;
        st.opens[o] = Open{true, static_cast<std::size_t>(i), 0};
        *handle = static_cast<std::intptr_t>(o);
        // A file of year 0 is one a table never dates (it is never asked for its stamp).
        *lastWrite = f.stamp.year == 0 ? 0 : fake::momentOf(f.stamp);
        return 0;
    }
    return EMFILE;
}

int fileRead(std::intptr_t handle, unsigned char* buffer, std::size_t capacity, std::size_t* got) {
    if (handle < 0 || handle >= static_cast<std::intptr_t>(sizeof st.opens / sizeof st.opens[0]))
        return EBADF;
    Open& o = st.opens[handle];
    if (!o.used || o.writing) return EBADF;
    const fake::File& f = st.world.files[o.file];
    if (f.readError != 0) return f.readError;
    std::size_t n = f.content.size() > o.offset ? f.content.size() - o.offset : 0;
    if (n > capacity) n = capacity;
    std::memcpy(buffer, f.content.data() + o.offset, n);
    o.offset += n;
    *got = n;
    return 0;
}

int fileClose(std::intptr_t handle) {
    if (handle < 0 || handle >= static_cast<std::intptr_t>(sizeof st.opens / sizeof st.opens[0]))
        return EBADF;
    Open& o = st.opens[handle];
    if (!o.used) return EBADF;
    o.used = false;
    return st.world.files[o.file].closeError;
}

int fileIdentity(const char* name, FileIdentity* identity) {
    *identity = FileIdentity{kindNone, 0, 0, 0, 0, 0};
    std::string n = name;
    if (n.size() >= 1 && n.back() == '.' &&
        (n.size() == 1 || n[n.size() - 2] == separator() || n[n.size() - 2] == '/')) {
        if (!isCurrent(n.substr(0, n.size() - 1))) return 0;
        *identity = FileIdentity{kindDirectory, 0, st.installs, 0, 0, 0};
        return 0;
    }
    long i = findFile(name);
    if (i < 0) return 0;
    const fake::File& f = st.world.files[static_cast<std::size_t>(i)];
    identity->kind = kindOf(f);
    identity->volume = 1;
    identity->file = st.serial[static_cast<std::size_t>(i)];
    identity->size = static_cast<std::int64_t>(f.content.size());
    identity->lastWrite = fake::momentOf(f.stamp);
    identity->changed = st.changed[static_cast<std::size_t>(i)];
    return 0;
}

// The world's directory is the one of every entry; a foreign file, and the file a linked foreign
// one reaches (in a directory of the user's own), is another user's that others may write.
int entryGuard(const char* path, EntryGuard* guard) {
    *guard =
        EntryGuard{!windowsRules(), Guarded{true, false, true, st.world.dirForeign, false}, false, Guarded{}};
    for (std::size_t i = 0; i < st.world.files.size(); i++) {
        if (st.deleted[i] || st.world.files[i].name != path) continue;
        const fake::File& f = st.world.files[i];
        if (f.foreign) guard->entry = Guarded{false, true, true, st.world.dirForeign, false};
        if (f.linkedForeign) {
            guard->link = true;
            guard->target = Guarded{false, true, true, false, false};
        }
        return 0;
    }
    return ENOENT;
}

LockState directoryLock(const char*, int* error) {
    *error = st.world.lockError;
    return st.world.lock;
}

// One clock for both: the world's. It moves only while the program sleeps.
Moment clockNow() { return fake::momentOf(st.world.clock); }
Moment stampClockNow() { return fake::momentOf(st.world.clock); }

Moment stampStep(const char*) { return st.world.stampStep; }

void sleepMs(int ms) {
    if (ms <= 0) return;
    const long long total = static_cast<long long>(st.sleptMs) + ms;
    st.sleptMs = static_cast<int>(total % 10);
    st.world.clock = dateTimeOf(fake::momentOf(st.world.clock) + total / 10 * 10000000LL);
}

// The fake has no time zone: the moment is packed as UTC.
std::uint32_t dosStampOf(Moment moment) {
    const fake::DateTime t = dateTimeOf(moment);
    if (t.year < 1980 || t.year > 2107) return 0;
    return static_cast<std::uint32_t>(t.year - 1980) << 25 | static_cast<std::uint32_t>(t.month) << 21 |
           static_cast<std::uint32_t>(t.day) << 16 | static_cast<std::uint32_t>(t.hour) << 11 |
           static_cast<std::uint32_t>(t.minute) << 5 | static_cast<std::uint32_t>(t.second / 2);
}

int stateFolder(char* out, std::size_t capacity) {
    if (capacity > 0) out[0] = '\0';
    if (st.world.stateError != 0) return st.world.stateError;
    const std::string folder = stateFolderOf(st.world);
    if (folder.empty()) return ENOENT;
    if (folder.size() + 1 > capacity) return ENAMETOOLONG;
    std::memcpy(out, folder.c_str(), folder.size() + 1);
    return 0;
}

// A new file of the world, open for writing; a name taken (on Windows regardless of case) gives
// EEXIST. One in the current directory is listed from now on.
int fileCreate(const char* path, std::intptr_t* handle) {
    if (findFile(path) >= 0) return EEXIST;
    const std::string name = localName(path);
    if (st.world.stateReadOnly && inStateFolder(st.world, name)) return EACCES;
    for (std::size_t o = 0; o < sizeof st.opens / sizeof st.opens[0]; o++) {
        if (st.opens[o].used) continue;
        fake::File f;
        f.name = name;
        f.stamp = st.world.clock;
        appendFile(f);
        if (isBare(name)) st.nameChanges++;
        st.opens[o] = Open{true, st.world.files.size() - 1, 0, true};
        *handle = static_cast<std::intptr_t>(o);
        return 0;
    }
    return EMFILE;
}

// Each write stamps the file by the clock.
int fileWrite(std::intptr_t handle, const void* data, std::size_t length) {
    Open* o = writingSlot(handle);
    if (o == nullptr) return EBADF;
    fake::File& f = st.world.files[o->file];
    f.content.append(static_cast<const char*>(data), length);
    f.stamp = st.world.clock;
    moveChange(o->file);
    return 0;
}

int fileCommit(std::intptr_t handle) { return writingSlot(handle) != nullptr ? 0 : EBADF; }

// The file keeps its identity under the new name; one that stood there is gone.
int fileReplace(const char* from, const char* to) {
    const long i = findFile(from);
    if (i < 0) return ENOENT;
    const long j = findFile(to);
    if (j == i) return 0;
    if (j >= 0) {
        if (st.world.files[static_cast<std::size_t>(j)].directory) return EISDIR;
        st.deleted[static_cast<std::size_t>(j)] = true;
    }
    fake::File& f = st.world.files[static_cast<std::size_t>(i)];
    const std::string name = localName(to);
    if (isBare(f.name) || isBare(name)) st.nameChanges++;
    f.name = name;
    moveChange(static_cast<std::size_t>(i));
    return 0;
}

int programRunWait(const char* path, const char* const* argv, ProgramResult* result) {
    std::string call;
    for (int i = 1; argv[i] != nullptr; i++) {
        if (i > 1) call += ' ';
        call += argv[i];
    }
    st.out.calls.push_back(call);
    st.out.programs.push_back(path);
    FileInfo info = programInfo(path);
    if (info.kind != kindFile) return ENOENT;
    if (!info.executable) return EACCES;
    std::string arg = argv[1] != nullptr ? argv[1] : "";
    long pick = -1;
    for (std::size_t i = 0; i < st.world.decoder.size(); i++) {
        if (st.world.decoder[i].arg != arg) continue;
        pick = static_cast<long>(i);  // the last one answers again when all are used
        if (!st.decoderUsed[i]) break;
    }
    int code = 0;
    if (pick >= 0) {
        st.decoderUsed[static_cast<std::size_t>(pick)] = true;
        const fake::DecoderRun& run = st.world.decoder[static_cast<std::size_t>(pick)];
        if (run.startError != 0) return run.startError;
        for (fake::File f : run.writes) {
            if (f.stamp.year == 0) f.stamp = st.world.clock;
            addFile(f);
        }
        for (const std::string& gone : run.removes) {
            long i = exactFile(gone);
            if (i < 0) continue;
            st.deleted[static_cast<std::size_t>(i)] = true;
            st.nameChanges++;
        }
        code = run.code;
    }
    // Like the real coder, a decode that ends with 0 has written the original (unless the row
    // says what the run writes, or that it writes nothing).
    const bool own = pick >= 0 && (!st.world.decoder[static_cast<std::size_t>(pick)].writesOriginal ||
                                   !st.world.decoder[static_cast<std::size_t>(pick)].writes.empty());
    long source = argv[1] != nullptr ? findFile(argv[1]) : -1;
    if (code == 0 && !own && source >= 0 && (argv[2] == nullptr || std::string(argv[2]) != "-x")) {
        std::string original = originalOf(st.world.files[static_cast<std::size_t>(source)].content);
        if (!original.empty()) {
            fake::File decoded;
            decoded.name = original;
            // Whole, as long as the header line says.
            decoded.content = "decoded\r\n";
            const std::size_t length =
                originalLengthOf(st.world.files[static_cast<std::size_t>(source)].content);
            if (length > 0) decoded.content.resize(length, '.');
            decoded.stamp = st.world.clock;
            addFile(decoded);
        }
    }
    result->kind = static_cast<ProgramEnd>(code / 256);
    result->exitCode = code % 256;
    return 0;
}

// The language's facts as the world gives them: Windows keeps a display language apart from the
// environment, POSIX has locales that are not generated.
bool displayLanguageEnglish() { return windowsRules() && st.world.displayEnglish; }

bool localeAvailable(const char* name) {
    const std::vector<std::string>& missing = st.world.localesMissing;
    return windowsRules() || std::find(missing.begin(), missing.end(), name) == missing.end();
}

const unsigned char* findEnglishCatalog(std::size_t* size) {
    *size = englishCatalogSize;
    return englishCatalog;
}

bool consoleIsTerminal() { return st.world.terminal; }
bool isConsoleFile(const FileIdentity&) { return false; }

void stopOnRequest() { st.stopMode = true; }
bool stopRequested() { return st.stopAsked; }

int idleWatchOpen(const char*) { return st.world.watchSeesAll ? 0 : ENOSYS; }

// The clock moves on by the time waited; the world's next event comes when it is due.
int idleWait(int timeoutMs, bool withKeys) {
    for (;;) {
        if (st.stopAsked) return idleStop;
        if (st.arrivalPos >= st.world.arrivals.size()) {
            if (timeoutMs < 0) {
                st.stopAsked = true;
                return idleStop;
            }
            sleepMs(timeoutMs);
            return idleTimeout;
        }
        const fake::Arrival& a = st.world.arrivals[st.arrivalPos];
        const int due = a.afterMs - st.waitedMs;
        if (timeoutMs >= 0 && due > timeoutMs) {
            st.waitedMs += timeoutMs;
            sleepMs(timeoutMs);
            return idleTimeout;
        }
        sleepMs(due);
        if (timeoutMs >= 0) timeoutMs -= due;
        st.waitedMs = 0;
        st.arrivalPos++;
        for (const fake::File& f : a.files) fake::writeFile(f);
        if (a.stop) st.stopAsked = true;
        if (a.key != 0) st.world.keys.insert(st.world.keys.begin() + static_cast<long>(st.keyPos), a.key);
        if (a.stop) return idleStop;
        if (a.key != 0 && withKeys && st.world.terminal) return idleKey;
        if (!a.files.empty() && st.world.watchSeesAll) return idleChange;
    }
}

LocalTime localTimeOf(Moment moment) {
    const fake::DateTime t = dateTimeOf(moment);
    return LocalTime{t.year, t.month, t.day, t.hour, t.minute, t.second};
}

}  // namespace platform
