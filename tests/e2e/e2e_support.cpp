// Helpers of the end-to-end tests: sandboxes, files with ages, and runs of the built zwirb on
// pipes and on a pseudo-terminal (forkpty), each in a session of its own so that a break key
// sent to the process group reaches zwirb and its decoder but never the test.
// Test code only; the program's own sources are not included here.

#include "e2e_support.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <grp.h>

namespace fs = std::filesystem;

namespace e2e {

namespace {

constexpr int kRunSeconds = 60;   // a run that takes longer is killed and reported
constexpr int kKeyWaitMs = 3000;  // longest wait for zwirb to switch its terminal to key mode

// Empty fields in the middle are kept, but a separator at the very end adds no empty last field:
// "a;;b;" split at ';' gives "a", "" and "b". Empty text gives no parts at all.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

// One pass from left to right, so an escaped backslash is used up before the letter behind it is
// looked at: backslash, backslash, t becomes a backslash and a t, not a tab. A lone backslash at
// the end stays as it is.
std::string unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 1 < field.size()) {
            char c = field[++i];
            out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The stream is a temporary, so the file is flushed and closed when the statement ends; a run
// started right after it sees the whole content.
void writeBytes(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// An age of 0 or less keeps the times that writing the file gave it. Otherwise access and
// modification time are both set to now minus the age.
void ageFile(const std::string& path, int ageSeconds) {
    if (ageSeconds <= 0) return;
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= ageSeconds;
    times[1] = times[0];
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// The environment of a run: only what the program and the stand-in need, plus the
// sanitizers' settings when the test itself was given any.
std::vector<std::string> environmentOf(const Sandbox& box, const RunSetup& run) {
    std::vector<std::string> env = {
        "PATH=" + run.path,
        "HOME=" + box.aux,
        "TERM=xterm",
        "ZWIRB_STANDIN_LOG=" + box.aux + "/calls.log",
        "ZWIRB_STANDIN_SCRIPT=" + box.aux + "/script.txt",
    };
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TZ"}) {
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    }
    // An extra setting replaces one of the same name. The '=' is part of the compared name, so
    // "TZ=" does not also remove a "TZDIR=". Each entry must hold a '=': without one, find gives
    // npos, npos + 1 is 0, and the empty name matches every entry collected so far.
    for (const std::string& extra : run.extraEnv) {
        const std::string name = extra.substr(0, extra.find('=') + 1);
        std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        env.push_back(extra);
    }
    return env;
}

// The pointers lead into the strings' own buffers, so the vector must outlive them and must not
// grow or change afterwards. The null pointer at the end is what execve needs to find the end of
// the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// A run as another user starts a copy of zwirb in a folder of the sandbox opened to everyone:
// the build folder may lie where that user cannot enter (a checkout in a 0700 home).
std::string programFor(const Sandbox& box, const RunSetup& run) {
    const std::string built = run.program.empty() ? ZWIRB_EXE : run.program;
    // A negative asUser means the test's own user, who can start the program where it lies.
    if (run.asUser < 0) return built;
    const std::string dir = box.aux + "/as-user";
    fs::create_directories(dir);
    fs::copy_file(built, dir + "/zwirb", fs::copy_options::overwrite_existing);
    // The modes are set outright, since those of a new folder depend on the umask and those of the
    // copy on the source file.
    chmod(dir.c_str(), 0755);
    chmod((dir + "/zwirb").c_str(), 0755);
#ifdef ZWIRB_FOREIGN_EXE
    // Under an emulator the copy is a starter: the foreign program goes beside it, where the starter
    // looks first.
    if (run.program.empty()) {
        fs::copy_file(ZWIRB_FOREIGN_EXE, dir + "/zwirb.foreign", fs::copy_options::overwrite_existing);
        chmod((dir + "/zwirb.foreign").c_str(), 0755);
    }
#endif
    return dir + "/zwirb";
}

// Holds everything execve takes, built before the fork, because the child must not allocate
// memory. argv and envp point into argStrings and envStrings of the same object, so a copy of a
// Launch would still point into the strings of the first one.
struct Launch {
    std::string program;
    std::vector<std::string> argStrings, envStrings;
    std::vector<char*> argv, envp;
    int asUser = -1;
    Launch(const Sandbox& box, const RunSetup& run) : program(programFor(box, run)), asUser(run.asUser) {
        // argv[0] is the path that is really started, thus the copy's path for a run as another
        // user.
        argStrings.push_back(program);
        for (const std::string& a : run.args) argStrings.push_back(a);
        envStrings = environmentOf(box, run);
        argv = pointers(argStrings);
        envp = pointers(envStrings);
        // The script has to lie in aux before the program starts; environmentOf hands its path
        // over in ZWIRB_STANDIN_SCRIPT, whether or not a script was given.
        if (!run.script.empty()) writeBytes(box.aux + "/script.txt", run.script);
    }
};

// Changes to dir one component at a time where the whole path is too long for chdir; the
// buffer is static so the child after fork allocates nothing.
bool changeDirectory(const std::string& dir) {
    if (chdir(dir.c_str()) == 0) return true;
    // Only a path that is too long is worth walking in pieces; a missing or closed folder would
    // fail there as well.
    if (errno != ENAMETOOLONG) return false;
    static char piece[PATH_MAX];
    std::size_t at = 0;
    // An absolute path is walked from the root, a relative one from the folder the process is in.
    if (dir[0] == '/') {
        if (chdir("/") != 0) return false;
        at = 1;
    }
    while (at < dir.size()) {
        std::size_t end = dir.find('/', at);
        if (end == std::string::npos) end = dir.size();
        // The component and its closing zero byte must both fit into the buffer.
        if (end - at >= sizeof piece) return false;
        std::memcpy(piece, dir.data() + at, end - at);
        piece[end - at] = '\0';
        // Empty components are skipped: for "/a//b" the walk enters "a", finds nothing between the
        // two slashes, then enters "b".
        if (end > at && chdir(piece) != 0) return false;
        at = end + 1;
    }
    return true;
}

// In the child, after fork: nothing but async-signal-safe calls.
[[noreturn]] void execZwirb(const std::string& work, Launch& launch) {
    // An ignored signal stays ignored across execve. runPiped and Background ignore SIGPIPE in the
    // test process, so without this reset zwirb would start with it ignored.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    // The child has inherited the test's pipe ends too. If it kept the writing end of its own
    // input, zwirb would never see that input end.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    if (launch.asUser >= 0) {
        const auto id = static_cast<uid_t>(launch.asUser);
        // The order matters: once setuid has given up root's rights, the groups could no longer be
        // changed. Status 126 tells a failed change of user from 127, a folder that could not be
        // entered or a program that could not be started.
        if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0) _exit(126);
    }
    // The folder is entered after the change of user, so that user's rights decide. execve comes
    // back only when it fails.
    if (changeDirectory(work)) execve(launch.program.c_str(), launch.argv.data(), launch.envp.data());
    _exit(127);
}

// Follows the shell's convention, so one number covers both ways to end: exit(1) gives 1, an end
// by SIGINT (2) gives 130 and one by SIGKILL (9) gives 137.
int statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

// Never below 0, because poll takes a negative timeout as "wait without limit", and a run past its
// deadline would then hang the test.
int millisLeft(std::chrono::steady_clock::time_point deadline) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

// Takes out only a carriage return that stands directly before a line feed, as the terminal puts
// it there. Others stay: of "\r\r\n" the first one is kept.
std::string lfOnly(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

std::string repeat(const std::string& piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

// Counts the bytes that begin a UTF-8 character; continuation bytes have the form 10xxxxxx and are
// left out. "═" has three bytes and counts as one. Each character is taken to be one column wide.
std::size_t columns(const std::string& utf8) {
    return static_cast<std::size_t>(std::count_if(
        utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A key typed while the terminal still echoes would show on the screen; so a key is typed only
// once zwirb has switched the terminal (whose modes the master side reads too) to reading
// single keys without echo. A program that never does gets its keys after kKeyWaitMs.
void waitForKeyMode(int master) {
    for (int waited = 0; waited < kKeyWaitMs; waited += 5) {
        termios modes{};
        // If the modes cannot be read, there is nothing to wait for, and the caller goes on to
        // type at once.
        if (tcgetattr(master, &modes) != 0) return;
        // Both flags must be off: with ICANON still set, the terminal would hold the keys back
        // until a line end.
        if ((modes.c_lflag & (ECHO | ICANON)) == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

// An empty PATH is treated like an unset one.
std::string userPath() {
    const char* path = std::getenv("PATH");
    return path != nullptr && *path != '\0' ? path : "/usr/bin:/bin";
}

// A file that is missing or cannot be opened reads as empty. decoderCalls depends on this: no log
// means no calls.
std::string fileContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

FileSpec text(const std::string& name, const std::string& content, int age) {
    return FileSpec{name, content, age};
}

namespace {

// The coder's numbers for a set: code lines of 62 bytes each, shared out over the parts.
int linesPerPart(long size, int parts) {
    // Rounds up twice, first to whole lines, then to whole lines per part. 1000 bytes need 17
    // lines (16 hold only 992), and 17 lines over 3 parts make 6 per part, so the last part is
    // left with 5.
    const long lines = (size + 61) / 62;
    return static_cast<int>((lines + parts - 1) / parts);
}

// The values go through C varargs, so strings must be passed as c_str(). Text beyond 159
// characters is cut off.
std::string printed(const char* format, auto... values) {
    char line[160];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

// Cuts at the first dot; a name without a dot is returned whole.
std::string baseOf(const std::string& name) { return name.substr(0, name.find('.')); }

constexpr const char* kStamp = "[FE005D966938]";
const std::string kCodeLine = "\xb0\xb1\xb2\xdb\xe4\x8f\xa9\xf3\x7f\xc1 code line";

}  // namespace

// Only the header and the stop line depend on the arguments. The body is two fixed code lines
// whatever the size, so the line counts in the header are those of a real part, not of this text.
std::string partText(const std::string& original, int part, int parts, long size, const std::string& stamp) {
    const int lines = linesPerPart(size, parts);
    const int allLines = static_cast<int>((size + 61) / 62);
    // The last part gets what the others leave over. With 1000 bytes in 3 parts, part 3 has min(6,
    // 17 - 12) = 5 lines; its header then shows 5 * 64 = 320 as 0140, beside 006 lines per part.
    const int inThisPart = std::min(lines, allLines - (part - 1) * lines);
    // The part number is hexadecimal in names and in the stop line but decimal in the header: part
    // 16 of 20 has "016 of 020" in its header, the name ending .P10 and "/14" in its stop line.
    std::string name = baseOf(original) + (parts == 1 ? ".7PL" : printed(".P%02X", part));
    std::string end = parts == 1 ? "(" + name + ")" : printed("(%s/%02X)", name.c_str(), parts);
    return printed(" go_7+. %03d of %03d %-12s %07ld %04X %03X (7PLUS v2.2) \xb0\xb1\xb2*", part, parts,
                   original.c_str(), size, inThisPart * 64, lines) +
           "\n" + kCodeLine + "\n" + kCodeLine + "\n stop_7+. " + end + " [" + stamp + "]\n";
}

// Only the header line follows the arguments; the listed part, line and CRC are fixed text and not
// worked out from the set.
std::string correctionText(const std::string& original, long size, int parts) {
    return " go_text. " + baseOf(original) + ".COR\n" +
           printed("7PLUS correction: %s %ld %03X ", original.c_str(), size, linesPerPart(size, parts)) +
           kStamp + "\n P02:\n L002:\n" + kCodeLine + "\n P00:\nCRC 191B\n stop_text.\n";
}

// The header has the lines per part (hexadecimal) before the size (decimal), the other way round
// from correctionText. As there, the list of lines and the CRC are fixed.
std::string errorReportText(const std::string& original, long size, int parts) {
    return " go_text. " + baseOf(original) + ".ERR\n" +
           printed("7PLUS error report: %s %03X %ld", original.c_str(), linesPerPart(size, parts), size) +
           "\n02\n002 003 FFF\n" + kStamp + "\n00\nCRC 8EF4\n stop_text.\n";
}

// Returns the parts in order, so index 0 is part 1. File names are built from base with lower-case
// endings, while the text inside carries the original's name with upper-case ones. A set of a
// single part is named .7pl instead of .p01.
std::vector<FileSpec> partSet(const std::string& base, const std::string& original, int parts, long size,
                              int age) {
    std::vector<FileSpec> files;
    for (int part = 1; part <= parts; ++part) {
        const std::string name = base + (parts == 1 ? ".7pl" : printed(".p%02x", part));
        files.push_back(text(name, partText(original, part, parts, size), age));
    }
    return files;
}

// Repeats the text and cuts the last copy to fit: "abc" with size 7 gives "abcabca". The text must
// not be empty when size is above 0, since the loop would then never get any longer output.
std::string wholeOriginal(const std::string& text, long size) {
    std::string out;
    while (static_cast<long>(out.size()) < size) out += text;
    out.resize(static_cast<std::size_t>(size));
    return out;
}

// Builds one script line, ended by a line feed so that several can be strung together. Line feeds
// in the content are written as a backslash and an n, because a real one would break the entry in
// two.
std::string standinWrites(const std::string& key, const std::string& dest, const std::string& content) {
    std::string line = key + " write " + dest + " ";
    for (char c : content) line += c == '\n' ? std::string("\\n") : std::string(1, c);
    return line + "\n";
}

Sandbox::Sandbox() {
    std::string pattern = (fs::temp_directory_path() / "zwirb-e2e-XXXXXX").string();
    // mkdtemp writes the name it made over the X's in pattern, so pattern is the real folder from
    // here on.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    char real[PATH_MAX];
    // The temporary folder may be reached through a symbolic link. decoderCalls compares the
    // logged folder with work as plain text, so work has to be the resolved path.
    std::string root = realpath(pattern.c_str(), real) != nullptr ? real : pattern;
    work = root + "/work";
    aux = root + "/aux";
    fs::create_directory(work);
    fs::create_directory(aux);
    fs::create_directory(aux + "/empty");
}

// Removes the folder above work, and so aux with it. The error code overload keeps a failed
// removal from throwing out of the destructor.
Sandbox::~Sandbox() {
    std::error_code ec;
    fs::remove_all(fs::path(work).parent_path(), ec);
}

void Sandbox::put(const FileSpec& file) const { writeFile(work + "/" + file.name, file.text, file.age); }

// The age is set last, because writing the content would set the modification time to now again.
void writeFile(const std::string& path, const std::string& content, int age) {
    writeBytes(path, content);
    ageFile(path, age);
}

// The mode is set in both cases, so it depends neither on the umask nor on what an earlier file of
// that name had.
void Sandbox::putExecutable(const std::string& path, const std::string& content, bool runnable) const {
    writeBytes(path, content);
    chmod(path.c_str(), runnable ? 0755 : 0644);
}

// A directory is listed in no fixed order, so the names are sorted to be compared with a fixed
// list. The order is by bytes, with upper-case letters before lower-case ones. Folders are listed
// too.
std::vector<std::string> Sandbox::names() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(work)) {
        out.push_back(entry.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Unlike names(), this keeps the order in which readdir gives the entries, which depends on the
// file system. The order of wanted has no effect, and names that are not in work are left out.
std::vector<std::string> Sandbox::listingOrder(const std::vector<std::string>& wanted) const {
    std::vector<std::string> out;
    if (DIR* dir = opendir(work.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (std::find(wanted.begin(), wanted.end(), entry->d_name) != wanted.end()) {
                out.push_back(entry->d_name);
            }
        }
        closedir(dir);
    }
    return out;
}

// Turns each log line, a folder and then the arguments with tabs between them, into one string. A
// call made in work with "a" and "b" reads "a|b"; one made elsewhere has its folder in front, as
// in "[/other] a|b".
std::vector<std::string> Sandbox::decoderCalls() const {
    std::vector<std::string> calls;
    for (const std::string& line : split(fileContent(aux + "/calls.log"), '\n')) {
        // Split first, unescape afterwards: a tab inside an argument is still written as backslash
        // and t here and cannot be taken for a separator.
        std::vector<std::string> fields = split(line, '\t');
        if (fields.empty()) continue;
        std::string call;
        if (unescape(fields[0]) != work) call.append("[").append(unescape(fields[0])).append("] ");
        for (std::size_t i = 1; i < fields.size(); ++i) {
            if (i > 1) call += '|';
            call += unescape(fields[i]);
        }
        calls.push_back(call);
    }
    return calls;
}

// Replaces every {key} by its value, key after key. The search goes on behind the inserted value,
// so a value that holds its own marker is not replaced again without end; markers of later keys
// inside it still are. Markers without a key stay in the text.
std::string fill(std::string text, const std::vector<std::pair<std::string, std::string>>& keys) {
    for (const auto& [key, value] : keys) {
        const std::string marker = "{" + key + "}";
        for (std::size_t at = text.find(marker); at != std::string::npos;
             at = text.find(marker, at + value.size())) {
            text.replace(at, marker.size(), value);
        }
    }
    return text;
}

Result runPiped(const Sandbox& box, const RunSetup& run) {
    signal(SIGPIPE, SIG_IGN);  // zwirb may end before it has read all of its input
    Launch launch(box, run);
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
    // Every write to /dev/full fails as on a full disk. The child then closes its copy of the out
    // pipe in execZwirb, and result.out stays empty.
    const int full = run.stdoutToFull ? open("/dev/full", O_WRONLY) : -1;
    const pid_t pid = fork();
    if (pid == 0) {
        // With a session of its own the child also leads a process group with its pid as number,
        // which is what kill(-pid) below relies on.
        setsid();
        dup2(in[0], 0);
        dup2(full >= 0 ? full : out[1], 1);
        dup2(err[1], 2);
        execZwirb(box.work, launch);
    }
    // The test must give up its copies of the child's ends. While it held a writing end itself,
    // read would never report the end of the output and the loop would run until its deadline.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (full >= 0) close(full);
    std::size_t written = 0;
    // A pipe may take only a part of the data, so writing goes on from where it stopped. With
    // SIGPIPE ignored, a zwirb that has already ended shows as a failed write and simply ends the
    // feeding.
    while (written < run.input.size()) {
        ssize_t n = write(in[1], run.input.data() + written, run.input.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    // Closing is what zwirb sees as the end of its input.
    close(in[1]);

    Result result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRunSeconds);
    // Both pipes are watched together: if only one were read, zwirb could fill the other and block
    // there.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int openPipes = 2;
    while (openPipes > 0) {
        if (poll(fds, 2, millisLeft(deadline)) <= 0) {
            result.timedOut = true;
            // Kills the whole group, so a decoder still at work goes with zwirb.
            kill(-pid, SIGKILL);
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, also a hang-up without data; read then returns 0 and the
            // pipe is closed below.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                // poll passes over entries with a negative descriptor, so a closed pipe can stay
                // in the array.
                fds[i].fd = -1;
                --openPipes;
            }
        }
    }
    for (pollfd& p : fds) {
        if (p.fd >= 0) close(p.fd);
    }
    int waitStatus = 0;
    // Needed after a kill too: it collects the process, and the status then reads 137.
    waitpid(pid, &waitStatus, 0);
    result.status = statusOf(waitStatus);
    return result;
}

Result runProgram(const std::string& dir, const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argStrings = {program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings = {"PATH=" + userPath(), "HOME=" + dir, "TERM=dumb"};
    std::vector<char*> argv = pointers(argStrings), envp = pointers(envStrings);
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int none = open("/dev/null", O_RDONLY);
        dup2(none, 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        if (chdir(dir.c_str()) == 0) execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    Result result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRunSeconds);
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, millisLeft(deadline)) <= 0) {
            result.timedOut = true;
            kill(-pid, SIGKILL);
            break;
        }
        char buffer[4096];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        result.out.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int waitStatus = 0;
    waitpid(pid, &waitStatus, 0);
    result.status = statusOf(waitStatus);
    return result;
}

// Plays steps against a run on an 80 by 24 terminal: each step waits for its text, then types its
// keys. forkpty makes the terminal the controlling one of a new session, so a typed break key
// arrives as a signal. The texts are looked for in the raw output, where lines end in "\r\n"; only
// result.out has plain line feeds.
Result runOnTerminal(const Sandbox& box, const RunSetup& run, const std::vector<KeyStep>& steps) {
    Launch launch(box, run);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) return {};
    if (pid == 0) execZwirb(box.work, launch);

    Result result;
    std::string raw;
    std::size_t step = 0, searchFrom = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRunSeconds);
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, millisLeft(deadline)) <= 0) {
            result.timedOut = true;
            kill(-pid, SIGKILL);
            break;
        }
        char buffer[4096];
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once the terminal has no other side any more
        raw.append(buffer, static_cast<std::size_t>(n));
        // A loop, since one read may bring the texts of several steps.
        while (step < steps.size()) {
            std::size_t at = raw.find(steps[step].waitFor, searchFrom);
            if (at == std::string::npos) break;
            // The next search starts behind this match, so two steps that wait for the same prompt
            // need it to appear twice.
            searchFrom = at + steps[step].waitFor.size();
            const std::string& keys = steps[step].keys;
            // A step without keys only waits for its text and must not wait for the key mode,
            // which may not come at that point.
            if (!keys.empty()) waitForKeyMode(master);
            if (!keys.empty() && write(master, keys.data(), keys.size()) < 0) break;
            ++step;
        }
    }
    // Closed before waiting: the hang-up ends a program that would still be waiting for a key.
    close(master);
    int waitStatus = 0;
    waitpid(pid, &waitStatus, 0);
    result.status = statusOf(waitStatus);
    result.out = lfOnly(raw);
    // Names the text of the first step that was not finished; it stays unset when all were.
    if (step < steps.size()) result.stepsLeft = steps[step].waitFor;
    return result;
}

// What the reader thread and the test share: lock guards out, grown and ended. It lies on the
// heap, and the thread keeps a pointer to it and not to the Background; it may be deleted only
// after reader has been joined.
struct Background::Shared {
    std::mutex lock;
    std::string out;
    std::chrono::steady_clock::time_point grown = std::chrono::steady_clock::now();
    bool ended = false;
    std::thread reader;
};

Background::Background(const Sandbox& box, const RunSetup& run) : shared_(new Shared) {
    ::signal(SIGPIPE, SIG_IGN);
    Launch launch(box, run);
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    // The file is appended to and not emptied, so text that was already in it also shows up in
    // output().
    const int file =
        run.outputFile.empty() ? -1 : open(run.outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_ = fork();
    if (pid_ == 0) {
        setsid();
        dup2(in[0], 0);
        // Standard output and error go to the same place, so output() holds both.
        dup2(file >= 0 ? file : out[1], 1);
        dup2(file >= 0 ? file : out[1], 2);
        execZwirb(box.work, launch);
    }
    close(in[0]);
    close(out[1]);
    // Kept open, so zwirb does not see its input end before finish() closes it.
    input_ = in[1];
    Shared* shared = shared_;
    if (file >= 0) {
        // The file is read as it grows, until zwirb has ended.
        close(file);
        close(out[0]);
        const std::string path = run.outputFile;
        const pid_t pid = pid_;
        shared_->reader = std::thread([shared, path, pid] {
            for (;;) {
                // Asked before the file is read: if zwirb was already gone, this last read has
                // everything it wrote. A process that has ended still answers kill(pid, 0) until
                // it is waited for, so the thread runs on until finish() has collected it.
                const bool running = kill(pid, 0) == 0;
                const std::string now = fileContent(path);
                {
                    std::lock_guard<std::mutex> hold(shared->lock);
                    // grown moves only when the size changes; re-reading the same content must not
                    // count as new output for waitQuiet.
                    if (now.size() != shared->out.size()) shared->grown = std::chrono::steady_clock::now();
                    shared->out = now;
                    if (!running) shared->ended = true;
                }
                if (!running) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        return;
    }
    const int from = out[0];
    shared_->reader = std::thread([shared, from] {
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(from, buffer, sizeof buffer);
            // The end comes only when every holder of the writing end is gone, a decoder started
            // by zwirb included.
            if (n <= 0) break;
            // The lock is taken after the read, so a silent zwirb does not block output() or
            // waitFor().
            std::lock_guard<std::mutex> hold(shared->lock);
            shared->out.append(buffer, static_cast<std::size_t>(n));
            shared->grown = std::chrono::steady_clock::now();
        }
        close(from);
        std::lock_guard<std::mutex> hold(shared->lock);
        shared->ended = true;
    });
}

// finish(0) kills a run that is still going and joins the reader, which must be done before the
// memory it writes to is deleted.
Background::~Background() {
    if (!finished_) finish(0);
    delete shared_;
}

std::string Background::output() {
    std::lock_guard<std::mutex> hold(shared_->lock);
    return shared_->out;
}

// Looks only behind the previous match, so calls in a row follow the output forward. On failure
// the position stays where it was.
bool Background::waitFor(const std::string& text, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(shared_->lock);
            const std::size_t at = shared_->out.find(text, searchFrom_);
            if (at != std::string::npos) {
                searchFrom_ = at + text.size();
                return true;
            }
            // Checked after the search, so a text in the very last output is still found; once the
            // output has ended, waiting longer is of no use.
            if (shared_->ended) return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Waits until the output has not grown for quietMs. timeoutMs should be the larger of the two, or
// the deadline comes before the silence is long enough.
bool Background::waitQuiet(int quietMs, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        {
            std::lock_guard<std::mutex> hold(shared_->lock);
            // Silence from before the call does not count: after five seconds without output, a
            // call with quietMs 200 still waits 200 ms for what the test has just set off.
            const auto since = std::max(shared_->grown, start);
            if (now - since >= std::chrono::milliseconds(quietMs)) return true;
        }
        if (now >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Reaches zwirb alone and not its decoder. After finish() nothing is sent, because the system may
// have given the pid to another process.
void Background::signal(int sig) {
    if (pid_ > 0 && !finished_) kill(pid_, sig);
}

// Ends the run and collects its result, which only the first call gets; later ones return an empty
// Result. Zwirb gets timeoutMs to end by itself once its input is closed.
Result Background::finish(int timeoutMs) {
    Result result;
    if (finished_ || pid_ <= 0) return result;
    if (input_ >= 0) close(input_);
    input_ = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int waitStatus = 0;
    while (waitpid(pid_, &waitStatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            // With a timeout of 0 the kill is what was asked for and is not reported as a timeout.
            result.timedOut = timeoutMs > 0;
            kill(-pid_, SIGKILL);
            waitpid(pid_, &waitStatus, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // What zwirb started may still hold the output open: it goes with zwirb's session.
    kill(-pid_, SIGKILL);
    // Has to follow both the wait and the kill: the file reader stops only once zwirb has been
    // collected, the pipe reader only once nobody holds the pipe open.
    if (shared_->reader.joinable()) shared_->reader.join();
    finished_ = true;
    result.status = statusOf(waitStatus);
    // Read after the join, when nothing can be added any more.
    result.out = output();
    return result;
}

// Checks the three banner lines and puts what follows them into rest. With fewer than three full
// lines rest is left untouched; with a wrong frame rest is set all the same, so a test can still
// show it.
bool splitBanner(const std::string& out, std::string* rest) {
    std::size_t end = 0;
    std::vector<std::string> lines;
    for (int i = 0; i < 3; ++i) {
        std::size_t eol = out.find('\n', end);
        if (eol == std::string::npos) return false;
        std::string line = out.substr(end, eol - end);
        // The colour marks of renderTerminal, three characters each, are taken out first, so one
        // check serves both piped and terminal output.
        for (const char* marker : {"<H>", "<L>", "<0>"}) {
            for (std::size_t at; (at = line.find(marker)) != std::string::npos;) line.erase(at, 3);
        }
        lines.push_back(line);
        end = eol + 1;
    }
    *rest = out.substr(end);
    // 44 signs between two corners make the 46 columns that the title line must have as well.
    const std::string rule = repeat("═", 44);
    const std::string& title = lines[1];
    // "║" takes three bytes, hence the comparison of the last three. A size above 6 makes sure
    // that the left and right border are not the same sign.
    return lines[0] == "╔" + rule + "╗" && lines[2] == "╚" + rule + "╝" && title.rfind("║", 0) == 0 &&
           title.size() > 6 && title.compare(title.size() - 3, 3, "║") == 0 && columns(title) == 46 &&
           title.find("Zwirbelhut") != std::string::npos &&
           title.find(ZWIRB_TEST_VERSION) != std::string::npos;
}

// Turns terminal output into comparable text. A change of brightness is only noted in state and
// written when the next character comes, so repeated or overridden changes leave no trace: ESC[1m
// A ESC[1m B ESC[22m, without the blanks, becomes "<H>AB<L>".
std::string renderTerminal(const std::string& raw) {
    enum Shade { none, high, low, reset };
    const char* markers[] = {"", "<H>", "<L>", "<0>"};
    Shade state = none, shown = none;
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\x1b' && i + 1 < raw.size() && raw[i + 1] == '[') {
            // A control sequence runs up to its final byte, which lies between 0x40 and 0x7e;
            // everything before it is parameters.
            std::size_t end = i + 2;
            while (end < raw.size() && (raw[end] < 0x40 || raw[end] > 0x7e)) ++end;
            const std::string params = raw.substr(i + 2, end - i - 2);
            if (end < raw.size() && raw[end] == 'm' &&
                (params == "1" || params == "22" || params == "0" || params.empty())) {
                // An empty parameter means 0, a reset.
                state = params == "1" ? high : params == "22" ? low : reset;
            } else {
                // Any other sequence is made visible, for example as <ESC[2J>, so that an
                // unexpected one makes a comparison fail instead of vanishing.
                out += "<ESC[" + raw.substr(i + 2, end + 1 - i - 2) + ">";
            }
            i = end;
            continue;
        }
        if (state != shown) out += markers[state];
        shown = state;
        out += raw[i];
    }
    // A change after the last character has nothing to be written before, so it is added here.
    if (state != shown) out += markers[state];
    return out;
}

// Builds the expected statistics. On a terminal a list is set between <H> and <L> only when it has
// entries, because renderTerminal shows no change of brightness around nothing.
std::string report(const std::vector<std::string>& decoded, const std::vector<std::string>& failed,
                   bool terminal) {
    auto list = [terminal](const std::vector<std::string>& names) {
        std::string lines;
        for (const std::string& name : names) lines += "  " + name + ".Pxx\n";
        return terminal && !names.empty() ? "<H>" + lines + "<L>" : lines;
    };
    return "\nZwirbelhut-Statistik:\n" + repeat("═", 21) + "\nErfolgreich decodiert:\n" + list(decoded) +
           "\nNicht decodierbare Files:\n" + list(failed) + "\n";
}

// Unlike in report, the marks are set even around an empty list, so for a terminal lines should
// not be empty.
std::string findings(const std::string& heading, const std::vector<std::string>& lines, bool terminal) {
    std::string body;
    for (const std::string& line : lines) body += "  " + line + "\n";
    return heading + "\n" + (terminal ? "<H>" + body + "<L>" : body) + "\n";
}

std::string filesWritten(const std::vector<std::string>& lines, bool terminal) {
    return findings("Geschriebene Files:", lines, terminal);
}

std::string incomplete(const std::vector<std::string>& lines, bool terminal) {
    return findings("Unvollständige oder beschädigte Sets:", lines, terminal);
}

std::string deleted(int count) { return "Gelöschte Quellfiles: " + std::to_string(count) + "\n"; }

}  // namespace e2e

// ---- Runs started by the job shell ----

namespace e2e {

namespace {

// The shell's command line: its options, then zwirb's, with zwirb's pid written into aux/.
std::vector<std::string> shellWords(const Sandbox& box, const RunSetup& run,
                                    const std::vector<std::string>& options) {
    // Everything before "--" is for the shell, everything after it is zwirb's own command line.
    // signalZwirb later reads the pid file named here.
    std::vector<std::string> words = {ZWIRB_JOB_SHELL, "-pidfile", box.aux + "/zwirb.pid"};
    words.insert(words.end(), options.begin(), options.end());
    words.push_back("--");
    words.push_back(run.program.empty() ? ZWIRB_EXE : run.program);
    words.insert(words.end(), run.args.begin(), run.args.end());
    return words;
}

// In the child, after fork: nothing but async-signal-safe calls.
[[noreturn]] void execShell(const std::string& work, std::vector<char*>& argv, std::vector<char*>& envp) {
    signal(SIGPIPE, SIG_DFL);
    if (chdir(work.c_str()) == 0) execve(ZWIRB_JOB_SHELL, argv.data(), envp.data());
    _exit(127);
}

// The counterpart of Launch for runs through the shell, with the same rule: the strings are
// complete before argv and envp point into them, and all is built before the fork.
struct ShellLaunch {
    std::vector<std::string> argStrings, envStrings;
    std::vector<char*> argv, envp;
    ShellLaunch(const Sandbox& box, const RunSetup& run, const std::vector<std::string>& options)
        : argStrings(shellWords(box, run, options)), envStrings(environmentOf(box, run)) {
        argv = pointers(argStrings);
        envp = pointers(envStrings);
        if (!run.script.empty()) writeBytes(box.aux + "/script.txt", run.script);
    }
};

// Sends sig to zwirb (to its process group when group is set), once its pid is known.
void signalZwirb(const Sandbox& box, int sig, bool group) {
    // A missing or still empty file gives 0, and nothing is sent. The test for a positive pid is
    // essential, since kill(0, sig) would hit the test's own process group.
    const pid_t pid = std::atoi(fileContent(box.aux + "/zwirb.pid").c_str());
    if (pid > 0) kill(group ? -pid : pid, sig);
}

}  // namespace

// Like runOnTerminal, but the shell sits on the terminal and zwirb runs under it. Besides typing
// keys, a step can send a signal to zwirb or SIGUSR1 to the shell, and the result also keeps the
// raw output and the terminal's last modes.
ShellResult runInShell(const Sandbox& box, const RunSetup& run, const std::vector<std::string>& options,
                       const std::vector<ShellStep>& steps) {
    ShellLaunch launch(box, run, options);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    int master = -1;
    const pid_t shell = forkpty(&master, nullptr, nullptr, &size);
    if (shell < 0) return {};
    if (shell == 0) execShell(box.work, launch.argv, launch.envp);

    ShellResult out;
    std::size_t step = 0, searchFrom = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRunSeconds);
    for (;;) {
        // Steps are tried before the first wait, so a step with an empty text acts before any
        // output has come.
        while (step < steps.size()) {
            const ShellStep& s = steps[step];
            std::size_t at = out.raw.find(s.waitFor, searchFrom);
            if (at == std::string::npos) break;
            searchFrom = at + s.waitFor.size();
            if (!s.keys.empty()) {
                waitForKeyMode(master);
                if (write(master, s.keys.data(), s.keys.size()) < 0) break;
            }
            // The signal goes to zwirb by way of the pid file, whereas the SIGUSR1 below goes to
            // the shell itself.
            if (s.signal != 0) signalZwirb(box, s.signal, false);
            if (s.fg) kill(shell, SIGUSR1);
            ++step;
        }
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, millisLeft(deadline)) <= 0) {
            out.result.timedOut = true;
            // Shell and zwirb are killed separately, zwirb with its process group by the pid in
            // the file.
            kill(shell, SIGKILL);
            signalZwirb(box, SIGKILL, true);
            break;
        }
        char buffer[4096];
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once the terminal has no other side any more
        out.raw.append(buffer, static_cast<std::size_t>(n));
    }
    // Reads the modes in which the run left the terminal; it must come before the master side is
    // closed.
    tcgetattr(master, &out.endMode);
    close(master);
    int waitStatus = 0;
    waitpid(shell, &waitStatus, 0);
    out.result.status = statusOf(waitStatus);
    out.result.out = lfOnly(out.raw);
    if (step < steps.size()) out.result.stepsLeft = steps[step].waitFor;
    return out;
}

// Uses files in aux instead of pipes, so nothing has to be read while the shell runs and no full
// pipe can block it. The test only waits for the shell, then reads both files.
Result runPipedInShell(const Sandbox& box, const RunSetup& run, const std::vector<std::string>& options) {
    ShellLaunch launch(box, run, options);
    const std::string in = box.aux + "/stdin", out = box.aux + "/stdout", err = box.aux + "/stderr";
    writeBytes(in, run.input);
    const pid_t shell = fork();
    if (shell == 0) {
        setsid();
        const int fds[3] = {open(in.c_str(), O_RDONLY), open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                            open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)};
        for (int fd = 0; fd < 3; ++fd) dup2(fds[fd], fd);
        // The descriptors are closed here because execShell, unlike execZwirb, does not do it.
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        execShell(box.work, launch.argv, launch.envp);
    }
    Result result;
    int waitStatus = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRunSeconds);
    while (waitpid(shell, &waitStatus, WNOHANG) == 0) {
        // millisLeft stops at 0, so 0 means that the deadline has been reached.
        if (millisLeft(deadline) == 0) {
            result.timedOut = true;
            kill(-shell, SIGKILL);
            waitpid(shell, &waitStatus, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.status = statusOf(waitStatus);
    result.out = fileContent(out);
    result.err = fileContent(err);
    return result;
}

}  // namespace e2e
