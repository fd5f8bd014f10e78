// What the table of backend behaviour (behaviour_test.cpp) needs from the system it runs on: a
// fresh current directory holding the entries a row asks for, changes made as another program
// would make them, and programs that end with a chosen code. One implementation per backend:
// fixture_posix.cpp, fixture_win32.cpp, fixture_fake.cpp.
#pragma once

#include <string>
#include <vector>

namespace backend_test {

enum class EntryKind { file, directory, hidden };
struct Entry {
    std::string name;
    EntryKind kind;
    std::string content;  // a file's bytes
};

// True where the system's rules are Windows': names found regardless of case, a hidden
// attribute instead of a leading dot.
bool windowsRules();
// A fresh, empty current directory holding the entries; the one of the row before is gone.
void prepare(const std::vector<Entry>& entries);
// Writes a file of the current directory anew, made when missing, as another program would.
void writeFile(const std::string& name, const std::string& content);
// Writes a file of the current directory anew in place (the same file) and sets its modification
// time back to what it was, as another program may.
void rewriteKeepingStamp(const std::string& name, const std::string& content);
// Makes a file of the current directory one that this user may not delete, as the system protects
// files (on) or not (off): POSIX write-protected, and immutable for root, who may write any
// file; Windows the read-only attribute. False where the system cannot protect it so.
bool protect(const std::string& name, bool on);
// The words that start a program ending with the exit code (0-9): its path first.
std::vector<std::string> programEnding(int code);
// A path where no program is.
std::string missingProgram();

}  // namespace backend_test
