// The fake platform: every operation of platform.h over an in-memory world.

#include "platform/fake/fake_platform.h"

#include <cerrno>
#include <cstring>

#include "platform/common/catalog.h"
#include "platform/common/dos_name.h"
#include "platform/common/line_reader.h"
#include "platform/common/name_view.h"

namespace {

struct Slot {
    bool used = false;
    std::size_t file = 0;
    std::size_t offset = 0;
    std::size_t limit = 0;
    platform::LineReader reader{};
};

struct FakeState {
    fake::World world;
    fake::Outcome out;
    std::vector<bool> deleted;
    std::vector<unsigned long> serial;    // a new number whenever a file is made or replaced
    unsigned long nextSerial = 1;
    std::vector<bool> decoderUsed;
    std::size_t keyPos = 0;
    int pendingScan = -1;
    bool breakNoted = false;
    bool walking = false;
    bool named = false;                   // the directory's DOS names have been made
    std::size_t walkPos = 0;
    std::string walkPattern;
    Slot slots[4];
    std::jmp_buf exit{};
};

FakeState st;

std::string lower(std::string s) {
    for (char& c : s) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return s;
}

bool windowsRules() { return st.world.rules == fake::Rules::windows; }
char separator() { return windowsRules() ? '\\' : '/'; }
// The characters that give a name a directory part.
const char* pathMarks() { return windowsRules() ? "\\/:" : "/"; }
bool isBare(const std::string& name) { return name.find_first_of(pathMarks()) == std::string::npos; }

bool hasLower(const std::string& s) {
    for (char c : s) {
        if (c >= 'a' && c <= 'z') return true;
    }
    return false;
}

// A regular, non-hidden file of the current directory: one that gets a DOS name.
bool nameable(std::size_t i) {
    const fake::File& f = st.world.files[i];
    return !st.deleted[i] && !f.directory && !f.hidden && !f.name.empty() && f.name[0] != '.' &&
           isBare(f.name);
}

// The DOS names of the directory, made when a walk or a look-up first needs them.
void nameFiles() {
    if (st.named) return;
    st.named = true;
    platform::namesReset();
    for (std::size_t i = 0; i < st.world.files.size(); i++) {
        if (nameable(i)) platform::namesNote(st.world.files[i].name.c_str());
    }
    if (platform::namesWantSecondPass()) {
        for (std::size_t i = 0; i < st.world.files.size(); i++) {
            if (nameable(i)) platform::namesNoteAgain(st.world.files[i].name.c_str());
        }
    }
    platform::namesSettle();
}

long exactFile(const std::string& name) {
    for (std::size_t i = 0; i < st.world.files.size(); i++) {
        if (!st.deleted[i] && st.world.files[i].name == name) return static_cast<long>(i);
    }
    return -1;
}

// The file a name stands for, as the POSIX backend finds it: a path exactly; an 8.3 name is the
// file listed under it (a spelling with lower-case letters that names a file is taken as it is;
// a directory or hidden file is found regardless of case); any other bare name exactly, then
// regardless of case. On Windows a path is found regardless of case too.
long findFile(const char* path) {
    std::string name = path;
    std::string prefix = st.world.cwd + separator();
    std::string here = std::string(".") + separator();
    if (name.compare(0, prefix.size(), prefix) == 0) name = name.substr(prefix.size());
    if (name.compare(0, 2, here) == 0) name = name.substr(2);
    long exact = exactFile(name);
    if (!isBare(name) && (!windowsRules() || exact >= 0)) return exact;
    if (isBare(name) && platform::isDosName(name.c_str())) {
        nameFiles();
        char upper[platform::dosNameCapacity];
        platform::upperName(name.c_str(), upper, sizeof upper);
        if (const char* real = platform::aliasedName(upper)) return exactFile(real);
        if (hasLower(name) && exact >= 0 && !st.world.files[static_cast<std::size_t>(exact)].directory) return exact;
        long other = -1;
        for (std::size_t i = 0; i < st.world.files.size(); i++) {
            const fake::File& f = st.world.files[i];
            if (st.deleted[i] || lower(f.name) != lower(name)) continue;
            if (nameable(i) && platform::holdsName(f.name.c_str(), upper)) return static_cast<long>(i);
            if (!nameable(i) && other < 0) other = static_cast<long>(i);
        }
        return other;
    }
    if (exact >= 0) return exact;
    for (std::size_t i = 0; i < st.world.files.size(); i++) {
        if (!st.deleted[i] && lower(st.world.files[i].name) == lower(name)) return static_cast<long>(i);
    }
    return -1;
}

// A file the decoder writes replaces the file of exactly that name, as on Linux.
void addFile(const fake::File& f) {
    long i = exactFile(f.name);
    if (i >= 0) {
        st.world.files[static_cast<std::size_t>(i)] = f;
        st.serial[static_cast<std::size_t>(i)] = st.nextSerial++;
        return;
    }
    st.world.files.push_back(f);
    st.deleted.push_back(false);
    st.serial.push_back(st.nextSerial++);
}

// The name in a part header line's name field, to its first blank; the long name of the line
// after it ("/name///..."), when there is one.
std::string originalOf(const std::string& content) {
    std::size_t at = content.find("go_7+");
    if (at != 1 && (at == std::string::npos || content[at - 2] != '\n')) return "";
    std::size_t lineStart = at - 1;
    std::size_t lineEnd = content.find_first_of("\r\n", lineStart);
    std::string line = content.substr(lineStart, lineEnd == std::string::npos ? std::string::npos : lineEnd - lineStart);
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

int emit(const std::string& text) {
    if (!st.world.failAfter.empty() && st.out.transcript.find(st.world.failAfter) != std::string::npos) {
        return st.world.failErrno;
    }
    st.out.transcript += text;
    if (!st.world.breakAfter.empty() && st.out.transcript.find(st.world.breakAfter) != std::string::npos) {
        st.breakNoted = true;
        st.world.breakAfter.clear();
    }
    return 0;
}

int refill(void* source, unsigned char* buffer, std::size_t capacity, std::size_t* got) {
    Slot* s = static_cast<Slot*>(source);
    const fake::File& f = st.world.files[s->file];
    if (f.readError != 0) return f.readError;
    std::size_t end = s->limit != 0 && s->limit < f.content.size() ? s->limit : f.content.size();
    std::size_t n = end > s->offset ? end - s->offset : 0;
    if (n > capacity) n = capacity;
    std::memcpy(buffer, f.content.data() + s->offset, n);
    s->offset += n;
    *got = n;
    return 0;
}

Slot* slotOf(platform::TextFile* file) { return &st.slots[file->slot]; }

}  // namespace

namespace fake {

void install(const World& world) {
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
    for (std::size_t i = 0; i < st.world.files.size(); i++) st.serial.push_back(st.nextSerial++);
    st.decoderUsed.assign(st.world.decoder.size(), false);
    st.keyPos = 0;
    st.pendingScan = -1;
    st.breakNoted = false;
    st.walking = false;
    st.named = false;
    platform::namesSetRoom(world.aliasRoom);
    for (Slot& s : st.slots) s = Slot{};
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
    if (st.pendingScan >= 0) {
        *code = st.pendingScan;
        st.pendingScan = -1;
        return keyOk;
    }
    if (st.keyPos >= st.world.keys.size()) return keyEnd;
    int key = st.world.keys[st.keyPos++];
    if (key == fake::breakKey) return keyBreak;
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

int currentDirectory(char* buffer, std::size_t capacity) {
    if (st.world.cwd.size() + 1 > capacity) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, st.world.cwd.c_str(), st.world.cwd.size() + 1);
    return 0;
}

FileInfo fileInfo(const char* path) {
    long i = findFile(path);
    if (i < 0) return FileInfo{kindNone, false};
    const fake::File& f = st.world.files[static_cast<std::size_t>(i)];
    if (f.directory) return FileInfo{kindDirectory, false};
    return FileInfo{kindFile, f.executable};
}

// POSIX starts a program by its exact name and only when it may be executed; Windows finds it
// regardless of case, and any file is a program to try.
FileInfo programInfo(const char* path) {
    for (std::size_t i = 0; i < st.world.files.size(); i++) {
        const fake::File& f = st.world.files[i];
        if (st.deleted[i]) continue;
        if (windowsRules() ? lower(f.name) != lower(path) : f.name != path) continue;
        if (f.directory) return FileInfo{kindDirectory, false};
        return FileInfo{kindFile, windowsRules() || f.executable};
    }
    return FileInfo{kindNone, false};
}

int fileDelete(const char* name) {
    long i = findFile(name);
    if (i < 0) return ENOENT;
    if (st.world.files[static_cast<std::size_t>(i)].readOnly) return EACCES;
    st.deleted[static_cast<std::size_t>(i)] = true;
    return 0;
}

int walkStart(const char* pattern) {
    std::string p = pattern;
    std::size_t slash = p.find_last_of(pathMarks());
    std::string dir = slash == std::string::npos ? "" : p.substr(0, slash);
    const std::string& cwd = st.world.cwd;
    const bool current = dir.empty() || dir == "." || dir == cwd || dir + separator() == cwd;
    if (!current) return ENOENT;
    st.walkPattern = slash == std::string::npos ? p : p.substr(slash + 1);
    st.walkPos = 0;
    st.walking = true;
    return 0;
}

bool walkNext(char* name, std::size_t capacity) {
    if (!st.walking) return false;
    nameFiles();
    while (st.walkPos < st.world.files.size()) {
        std::size_t i = st.walkPos++;
        if (!nameable(i)) continue;
        char dos[platform::dosNameCapacity];
        if (!dosNameOf(st.world.files[i].name.c_str(), false, dos)) continue;
        if (!matchDosPattern(st.walkPattern.c_str(), dos)) continue;
        upperName(dos, name, capacity);
        return true;
    }
    return false;
}

void walkEnd() { st.walking = false; }

bool walkSkippedNames() { return st.world.skippedNames || namesSkipped(); }

int fileArgument(const char* name, char* out, std::size_t capacity) {
    long i = findFile(name);
    std::string word = i >= 0 && isBare(name) ? st.world.files[static_cast<std::size_t>(i)].name : name;
    if (word[0] == '-') word = std::string(".") + separator() + word;
    if (word.size() + 1 > capacity) return ENAMETOOLONG;
    std::memcpy(out, word.c_str(), word.size() + 1);
    return 0;
}

int decoderArgument(const char* name, bool, char* out, std::size_t capacity) {
    return fileArgument(name, out, capacity);
}

int textOpen(const char* name, TextFile* file) {
    long i = findFile(name);
    if (i < 0) return ENOENT;
    const fake::File& f = st.world.files[static_cast<std::size_t>(i)];
    if (f.directory) return EISDIR;
    if (f.openError != 0) return f.openError;
    if (f.special) return EINVAL;
    for (int s = 0; s < 4; s++) {
        if (st.slots[s].used) continue;
        st.slots[s] = Slot{};
        st.slots[s].used = true;
        st.slots[s].file = static_cast<std::size_t>(i);
        lineReaderReset(&st.slots[s].reader);
        file->slot = s;
        return 0;
    }
    return EMFILE;
}

void textLimit(TextFile* file, std::uint64_t bytes) { slotOf(file)->limit = static_cast<std::size_t>(bytes); }

int textAtEnd(TextFile* file, bool* atEnd) {
    Slot* s = slotOf(file);
    return lineReaderAtEnd(&s->reader, refill, s, atEnd);
}

int textReadLine(TextFile* file, char* line, std::size_t capacity, std::size_t* length) {
    Slot* s = slotOf(file);
    return lineReaderRead(&s->reader, refill, s, line, capacity, length);
}

int textClose(TextFile* file) {
    Slot* s = slotOf(file);
    s->used = false;
    return st.world.files[s->file].closeError;
}

int fileIdentity(const char* name, FileIdentity* identity) {
    *identity = FileIdentity{kindNone, 0, 0, 0, 0};
    std::string n = name;
    std::string prefix = st.world.cwd + separator();
    std::string here = std::string(".") + separator();
    if (n.compare(0, prefix.size(), prefix) == 0) n = n.substr(prefix.size());
    if (n.compare(0, 2, here) == 0) n = n.substr(2);
    long i = exactFile(n);
    if (i < 0 && windowsRules()) {
        for (std::size_t k = 0; k < st.world.files.size() && i < 0; k++) {
            if (!st.deleted[k] && lower(st.world.files[k].name) == lower(n)) i = static_cast<long>(k);
        }
    }
    if (i < 0) return 0;
    const fake::File& f = st.world.files[static_cast<std::size_t>(i)];
    identity->kind = f.directory ? kindDirectory : (f.special ? kindOther : kindFile);
    identity->volume = 1;
    identity->file = st.serial[static_cast<std::size_t>(i)];
    identity->size = static_cast<std::int64_t>(f.content.size());
    identity->lastWrite = fake::momentOf(f.stamp);
    return 0;
}

int entryGuard(const char* path, EntryGuard* guard) {
    *guard = EntryGuard{!windowsRules(), true, false, true, st.world.dirForeign, false};
    for (std::size_t i = 0; i < st.world.files.size(); i++) {
        if (st.deleted[i] || st.world.files[i].name != path) continue;
        if (st.world.files[i].foreign) {
            guard->entryOwnedByUserOrRoot = false;
            guard->entryWritableByOthers = true;
        }
        return 0;
    }
    return ENOENT;
}

LockState directoryLock(const char*, int* error) {
    *error = st.world.lockError;
    return st.world.lock;
}

Moment clockNow() { return fake::momentOf(st.world.clock); }

int textStamp(TextFile* file, Moment* lastWrite) {
    *lastWrite = fake::momentOf(st.world.files[slotOf(file)->file].stamp);
    return 0;
}

Moment stampStep(const char*) { return st.world.stampStep; }

int runProgram(const char* path, const char* const* argv, ProgramResult* result) {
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
            if (i >= 0) st.deleted[static_cast<std::size_t>(i)] = true;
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
            decoded.content = "decoded\r\n";
            decoded.stamp = st.world.clock;
            addFile(decoded);
        }
    }
    result->kind = code / 256;
    result->exitCode = code % 256;
    return 0;
}

// As on Windows: the first of LC_ALL, LC_MESSAGES and LANG that is set decides; none: German.
const char* translate(const char* message) {
    bool english = false;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = envValue(name);
        if (value == nullptr || value[0] == '\0') continue;
        english = localeIsEnglish(value);
        break;
    }
    const char* text = english ? catalogLookup(englishCatalog, englishCatalogSize, message) : nullptr;
    return text != nullptr ? text : message;
}

}  // namespace platform
