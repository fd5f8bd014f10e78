// Whether the watch sees every change of the working directory, judged by the type of its file
// system: the local ones whose every change passes through this kernel. A stand-in until the
// directory layer gives its own.

#include <sys/statfs.h>

#include "platform/platform.h"

namespace platform {

bool watchSeesAll() {
    struct statfs fs {};
    if (statfs(".", &fs) != 0) return false;
    // ext2/3/4, xfs, btrfs, f2fs, tmpfs, vfat (msdos), exfat, ntfs3.
    const unsigned long local[] = {0xEF53UL,     0x58465342UL, 0x9123683EUL, 0xF2F52010UL,
                                   0x01021994UL, 0x4d44UL,     0x2011BAB0UL, 0x7366746eUL};
    for (unsigned long type : local) {
        if (static_cast<unsigned long>(fs.f_type) == type) return true;
    }
    return false;
}

}  // namespace platform
