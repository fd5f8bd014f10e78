// The file systems a directory of the tests may lie on (the disk's and tmpfs, which list
// entries in other orders), and a scope in which temporary directories are made on one of them.
// Test code, header only, for the backend's tests and the whole runs alike.
#pragma once

#include <cstdlib>
#include <string>

namespace zwirb_test {

struct FileSystem {
    const char* what;
    const char* root;
};
inline const FileSystem fileSystems[] = {{"disk", "/tmp"}, {"tmpfs", "/dev/shm"}};

// Temporary directories (TMPDIR) are made under root while it lives.
class TempRoot {
  public:
    explicit TempRoot(const char* root) {
        const char* was = std::getenv("TMPDIR");
        hadBefore_ = was != nullptr;
        if (hadBefore_) before_ = was;
        setenv("TMPDIR", root, 1);
    }
    ~TempRoot() {
        if (hadBefore_) {
            setenv("TMPDIR", before_.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

  private:
    bool hadBefore_ = false;
    std::string before_;
};

}  // namespace zwirb_test
