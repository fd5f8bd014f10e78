// The table of backend behaviour on the fake: its in-memory directory, with the rules of POSIX,
// or of Windows where ZWIRB_FAKE_WINDOWS is defined; the program is the fake's decoder, whose
// runs are answered by their first argument. Test code only.

#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "tests/backend/behaviour.h"

namespace backend_test {

namespace {

#ifdef ZWIRB_FAKE_WINDOWS
constexpr bool windows = true;
#else
constexpr bool windows = false;
#endif

std::string programPath() { return windows ? "C:\\DOS\\7PLUS.EXE" : "/usr/bin/7plus"; }

}  // namespace

bool windowsRules() { return windows; }

void prepare(const std::vector<Entry>& entries) {
    fake::World world;
    world.rules = windows ? fake::Rules::windows : fake::Rules::posix;
    if (windows) {
        world.cwd = "C:\\HAM";
        world.env = {{"PATH", "C:\\DOS"}};
    }
    for (const Entry& e : entries) {
        fake::File f;
        f.name = e.name;
        f.content = e.content;
        f.directory = e.kind == EntryKind::directory;
        f.hidden = e.kind == EntryKind::hidden && windows;
        world.files.push_back(f);
    }
    for (int code = 0; code <= 9; code++) {
        fake::DecoderRun run;
        run.arg = "exit-" + std::to_string(code);
        run.code = code;
        world.decoder.push_back(run);
    }
    fake::install(world);
}

void writeFile(const std::string& name, const std::string& content) {
    fake::File f;
    f.name = name;
    f.content = content;
    fake::writeFile(f);
}

std::vector<std::string> programEnding(int code) { return {programPath(), "exit-" + std::to_string(code)}; }

std::string missingProgram() { return windows ? "C:\\NOWHERE\\7PLUS.EXE" : "/nowhere/7plus"; }

}  // namespace backend_test
