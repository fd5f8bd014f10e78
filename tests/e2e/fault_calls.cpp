// The faulty build of zwirb: the real program and its real POSIX backend, linked so that every
// system call below reaches the backend through a wrapper here (the linker's --wrap, one per
// wrapper defined in this file: the build reads the list from it). A wrapper counts its call and
// either makes it fail with the error chosen by ZWIRB_FAULT (see fault_countdown.h) or passes it on
// unchanged. The program's sources are not touched; a call the backend comes to make is added
// here as one more wrapper, under the name a fault gives it.
// Test code only, never installed. The wrappers run in the child between vfork and exec as
// well, so they call nothing that is not async-signal-safe.

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include "tests/fault_countdown.h"

namespace {

using faults::Call;

struct NamedError {
    const char* name;
    int number;
};
constexpr NamedError errorNames[] = {
    {"EIO", EIO},     {"ENOSPC", ENOSPC}, {"EMFILE", EMFILE}, {"ENFILE", ENFILE},   {"EACCES", EACCES},
    {"EPERM", EPERM}, {"ENOENT", ENOENT}, {"EAGAIN", EAGAIN}, {"ENOMEM", ENOMEM},   {"EROFS", EROFS},
    {"EINTR", EINTR}, {"EBADF", EBADF},   {"ENOLCK", ENOLCK}, {"ENOTDIR", ENOTDIR}, {"EXDEV", EXDEV},
    {"ELOOP", ELOOP}, {"EBUSY", EBUSY},   {"EDQUOT", EDQUOT},
};

int errorNumber(const char* text) {
    for (const NamedError& e : errorNames) {
        if (std::strcmp(e.name, text) == 0) return e.number;
    }
    return std::atoi(text);
}

extern "C" int __real_open(const char* path, int flags, ...);
extern "C" int __real_close(int fd);

// Before main: the fault asked for, and the report mapped from its file (made afresh).
[[gnu::constructor]] void startFaults() {
    if (const char* chosen = std::getenv(faults::kSelectVariable)) faults::choose(chosen, errorNumber);
    const char* path = std::getenv(faults::kReportVariable);
    if (path == nullptr) return;
    const int fd = __real_open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (ftruncate(fd, sizeof(faults::Report)) == 0) {
        void* mapped = mmap(nullptr, sizeof(faults::Report), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped != MAP_FAILED) faults::report = static_cast<faults::Report*>(mapped);
    }
    __real_close(fd);
}

// Counts a call; true (errno set) when it is to fail.
bool fails(Call& call) {
    if (!faults::failing(call)) return false;
    errno = faults::countdown.error;
    return true;
}

// The calls, by the names a fault gives them. Twins that the compiler may pick for one call
// (the checked forms of _FORTIFY_SOURCE) share a name.
constinit Call openCall{"open", nullptr, false};
constinit Call openatCall{"openat", nullptr, false};
constinit Call closeCall{"close", nullptr, false};
constinit Call readCall{"read", nullptr, false};
constinit Call writeCall{"write", nullptr, false};
constinit Call lseekCall{"lseek", nullptr, false};
constinit Call statCall{"stat", nullptr, false};
constinit Call lstatCall{"lstat", nullptr, false};
constinit Call fstatCall{"fstat", nullptr, false};
constinit Call fstatatCall{"fstatat", nullptr, false};
constinit Call statxCall{"statx", nullptr, false};
constinit Call statfsCall{"statfs", nullptr, false};
constinit Call fstatfsCall{"fstatfs", nullptr, false};
constinit Call getdentsCall{"getdents64", nullptr, false};
constinit Call opendirCall{"opendir", nullptr, false};
constinit Call fdopendirCall{"fdopendir", nullptr, false};
constinit Call readdirCall{"readdir", nullptr, false};
constinit Call closedirCall{"closedir", nullptr, false};
constinit Call unlinkCall{"unlink", nullptr, false};
constinit Call unlinkatCall{"unlinkat", nullptr, false};
constinit Call renameCall{"rename", nullptr, false};
constinit Call renameatCall{"renameat", nullptr, false};
constinit Call renameat2Call{"renameat2", nullptr, false};
constinit Call mkdirCall{"mkdir", nullptr, false};
constinit Call mkdiratCall{"mkdirat", nullptr, false};
constinit Call faccessatCall{"faccessat", nullptr, false};
constinit Call accessCall{"access", nullptr, false};
constinit Call readlinkCall{"readlink", nullptr, false};
constinit Call readlinkatCall{"readlinkat", nullptr, false};
constinit Call getcwdCall{"getcwd", nullptr, false};
constinit Call chdirCall{"chdir", nullptr, false};
constinit Call fchdirCall{"fchdir", nullptr, false};
constinit Call flockCall{"flock", nullptr, false};
constinit Call fsyncCall{"fsync", nullptr, false};
constinit Call inotifyInitCall{"inotify_init1", nullptr, false};
constinit Call inotifyAddCall{"inotify_add_watch", nullptr, false};
constinit Call pipe2Call{"pipe2", nullptr, false};
constinit Call vforkCall{"vfork", nullptr, false};
constinit Call execveCall{"execve", nullptr, false};
constinit Call spawnCall{"posix_spawn", nullptr, false};
constinit Call tcgetattrCall{"tcgetattr", nullptr, false};
constinit Call tcsetattrCall{"tcsetattr", nullptr, false};

// The mode argument of an open that makes a file.
mode_t modeOf(int flags, va_list args) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int))
                                                                      : 0;
}

}  // namespace

extern "C" {

int __real___open_2(const char* path, int flags);
int __real_openat(int dir, const char* path, int flags, ...);
int __real___openat_2(int dir, const char* path, int flags);
ssize_t __real_read(int fd, void* buffer, size_t count);
ssize_t __real___read_chk(int fd, void* buffer, size_t count, size_t room);
ssize_t __real_write(int fd, const void* buffer, size_t count);
off_t __real_lseek(int fd, off_t offset, int whence);
int __real_stat(const char* path, struct stat* st);
int __real_lstat(const char* path, struct stat* st);
int __real_fstat(int fd, struct stat* st);
int __real_fstatat(int dir, const char* path, struct stat* st, int flags);
int __real_statx(int dir, const char* path, int flags, unsigned int mask, struct statx* st);
int __real_statfs(const char* path, struct statfs* st);
int __real_fstatfs(int fd, struct statfs* st);
long __real_syscall(long number, ...);
DIR* __real_opendir(const char* path);
DIR* __real_fdopendir(int fd);
struct dirent* __real_readdir(DIR* dir);
int __real_closedir(DIR* dir);
int __real_unlink(const char* path);
int __real_unlinkat(int dir, const char* path, int flags);
int __real_rename(const char* from, const char* to);
int __real_renameat(int fromDir, const char* from, int toDir, const char* to);
int __real_renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags);
int __real_mkdir(const char* path, mode_t mode);
int __real_mkdirat(int dir, const char* path, mode_t mode);
int __real_faccessat(int dir, const char* path, int mode, int flags);
int __real_access(const char* path, int mode);
ssize_t __real_readlink(const char* path, char* buffer, size_t room);
ssize_t __real___readlink_chk(const char* path, char* buffer, size_t room, size_t real);
ssize_t __real_readlinkat(int dir, const char* path, char* buffer, size_t room);
char* __real_getcwd(char* buffer, size_t room);
char* __real___getcwd_chk(char* buffer, size_t room, size_t real);
int __real_chdir(const char* path);
int __real_fchdir(int fd);
int __real_flock(int fd, int operation);
int __real_fsync(int fd);
int __real_inotify_init1(int flags);
int __real_inotify_add_watch(int fd, const char* path, uint32_t mask);
int __real_pipe2(int fds[2], int flags);
int __real_execve(const char* path, char* const argv[], char* const envp[]);
int __real_posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                       const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]);
int __real_tcgetattr(int fd, struct termios* mode);
int __real_tcsetattr(int fd, int when, const struct termios* mode);

int __wrap_open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return fails(openCall) ? -1 : __real_open(path, flags, mode);
}
int __wrap___open_2(const char* path, int flags) {
    return fails(openCall) ? -1 : __real___open_2(path, flags);
}
int __wrap_openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return fails(openatCall) ? -1 : __real_openat(dir, path, flags, mode);
}
int __wrap___openat_2(int dir, const char* path, int flags) {
    return fails(openatCall) ? -1 : __real___openat_2(dir, path, flags);
}
int __wrap_close(int fd) {
    // A failed close has closed the descriptor all the same on Linux.
    if (!fails(closeCall)) return __real_close(fd);
    const int error = errno;
    __real_close(fd);
    errno = error;
    return -1;
}
ssize_t __wrap_read(int fd, void* buffer, size_t count) {
    return fails(readCall) ? -1 : __real_read(fd, buffer, count);
}
ssize_t __wrap___read_chk(int fd, void* buffer, size_t count, size_t room) {
    return fails(readCall) ? -1 : __real___read_chk(fd, buffer, count, room);
}
ssize_t __wrap_write(int fd, const void* buffer, size_t count) {
    return fails(writeCall) ? -1 : __real_write(fd, buffer, count);
}
off_t __wrap_lseek(int fd, off_t offset, int whence) {
    return fails(lseekCall) ? -1 : __real_lseek(fd, offset, whence);
}
int __wrap_stat(const char* path, struct stat* st) { return fails(statCall) ? -1 : __real_stat(path, st); }
int __wrap_lstat(const char* path, struct stat* st) { return fails(lstatCall) ? -1 : __real_lstat(path, st); }
int __wrap_fstat(int fd, struct stat* st) { return fails(fstatCall) ? -1 : __real_fstat(fd, st); }
int __wrap_fstatat(int dir, const char* path, struct stat* st, int flags) {
    return fails(fstatatCall) ? -1 : __real_fstatat(dir, path, st, flags);
}
int __wrap_statx(int dir, const char* path, int flags, unsigned int mask, struct statx* st) {
    return fails(statxCall) ? -1 : __real_statx(dir, path, flags, mask, st);
}
int __wrap_statfs(const char* path, struct statfs* st) {
    return fails(statfsCall) ? -1 : __real_statfs(path, st);
}
int __wrap_fstatfs(int fd, struct statfs* st) { return fails(fstatfsCall) ? -1 : __real_fstatfs(fd, st); }
// The backend reads directories by getdents64 alone; every other number passes, with the five
// words a system call takes in registers besides its number.
long __wrap_syscall(long number, ...) {
    va_list args;
    va_start(args, number);
    long words[5];
    for (long& word : words) word = va_arg(args, long);
    va_end(args);
    if (number == SYS_getdents64 && fails(getdentsCall)) return -1;
    return __real_syscall(number, words[0], words[1], words[2], words[3], words[4]);
}
DIR* __wrap_opendir(const char* path) { return fails(opendirCall) ? nullptr : __real_opendir(path); }
DIR* __wrap_fdopendir(int fd) { return fails(fdopendirCall) ? nullptr : __real_fdopendir(fd); }
struct dirent* __wrap_readdir(DIR* dir) {
    return fails(readdirCall) ? nullptr : __real_readdir(dir);
}
int __wrap_closedir(DIR* dir) {
    if (!fails(closedirCall)) return __real_closedir(dir);
    const int error = errno;
    __real_closedir(dir);
    errno = error;
    return -1;
}
int __wrap_unlink(const char* path) { return fails(unlinkCall) ? -1 : __real_unlink(path); }
int __wrap_unlinkat(int dir, const char* path, int flags) {
    return fails(unlinkatCall) ? -1 : __real_unlinkat(dir, path, flags);
}
int __wrap_rename(const char* from, const char* to) {
    return fails(renameCall) ? -1 : __real_rename(from, to);
}
int __wrap_renameat(int fromDir, const char* from, int toDir, const char* to) {
    return fails(renameatCall) ? -1 : __real_renameat(fromDir, from, toDir, to);
}
int __wrap_renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    return fails(renameat2Call) ? -1 : __real_renameat2(fromDir, from, toDir, to, flags);
}
int __wrap_mkdir(const char* path, mode_t mode) { return fails(mkdirCall) ? -1 : __real_mkdir(path, mode); }
int __wrap_mkdirat(int dir, const char* path, mode_t mode) {
    return fails(mkdiratCall) ? -1 : __real_mkdirat(dir, path, mode);
}
int __wrap_faccessat(int dir, const char* path, int mode, int flags) {
    return fails(faccessatCall) ? -1 : __real_faccessat(dir, path, mode, flags);
}
int __wrap_access(const char* path, int mode) { return fails(accessCall) ? -1 : __real_access(path, mode); }
ssize_t __wrap_readlink(const char* path, char* buffer, size_t room) {
    return fails(readlinkCall) ? -1 : __real_readlink(path, buffer, room);
}
ssize_t __wrap___readlink_chk(const char* path, char* buffer, size_t room, size_t real) {
    return fails(readlinkCall) ? -1 : __real___readlink_chk(path, buffer, room, real);
}
ssize_t __wrap_readlinkat(int dir, const char* path, char* buffer, size_t room) {
    return fails(readlinkatCall) ? -1 : __real_readlinkat(dir, path, buffer, room);
}
char* __wrap_getcwd(char* buffer, size_t room) {
    return fails(getcwdCall) ? nullptr : __real_getcwd(buffer, room);
}
char* __wrap___getcwd_chk(char* buffer, size_t room, size_t real) {
    return fails(getcwdCall) ? nullptr : __real___getcwd_chk(buffer, room, real);
}
int __wrap_chdir(const char* path) { return fails(chdirCall) ? -1 : __real_chdir(path); }
int __wrap_fchdir(int fd) { return fails(fchdirCall) ? -1 : __real_fchdir(fd); }
int __wrap_flock(int fd, int operation) { return fails(flockCall) ? -1 : __real_flock(fd, operation); }
int __wrap_fsync(int fd) { return fails(fsyncCall) ? -1 : __real_fsync(fd); }
int __wrap_inotify_init1(int flags) { return fails(inotifyInitCall) ? -1 : __real_inotify_init1(flags); }
int __wrap_inotify_add_watch(int fd, const char* path, uint32_t mask) {
    return fails(inotifyAddCall) ? -1 : __real_inotify_add_watch(fd, path, mask);
}
int __wrap_pipe2(int fds[2], int flags) { return fails(pipe2Call) ? -1 : __real_pipe2(fds, flags); }
int __wrap_execve(const char* path, char* const argv[], char* const envp[]) {
    return fails(execveCall) ? -1 : __real_execve(path, argv, envp);
}
int __wrap_posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                       const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
    return fails(spawnCall) ? errno : __real_posix_spawn(pid, path, actions, attributes, argv, envp);
}
int __wrap_tcgetattr(int fd, struct termios* mode) {
    return fails(tcgetattrCall) ? -1 : __real_tcgetattr(fd, mode);
}
int __wrap_tcsetattr(int fd, int when, const struct termios* mode) {
    return fails(tcsetattrCall) ? -1 : __real_tcsetattr(fd, when, mode);
}

// vfork cannot be wrapped by a function that calls it and returns: the child would return
// through the frame the parent returns through later. The wrapper asks whether to fail and
// otherwise jumps on to vfork, which then returns to the backend itself, in both processes.
int zwirbFaultVforkFails() { return fails(vforkCall) ? -1 : 0; }
#if defined(__x86_64__)
[[gnu::naked]] pid_t __wrap_vfork() {
    asm("sub $8, %rsp\n\t"
        "call zwirbFaultVforkFails@PLT\n\t"
        "add $8, %rsp\n\t"
        "test %eax, %eax\n\t"
        "jnz 1f\n\t"
        "jmp __real_vfork@PLT\n"
        "1:\n\t"
        "ret\n\t");
}
#else
// Elsewhere a fork does what the backend asks of vfork, at the cost of a copy.
pid_t __wrap_vfork() { return zwirbFaultVforkFails() != 0 ? -1 : fork(); }
#endif

}  // extern "C"
