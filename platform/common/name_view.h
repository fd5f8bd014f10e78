// The DOS names of one directory for a whole run, shared by every backend. Every regular,
// non-hidden file is listed once, under a name that names it and nothing else until the run ends,
// whatever is deleted or created meanwhile; names go by real base name, so the parts of a set
// stay one set. Fixed storage, no heap, no OS calls: the backend reads the directory and hands
// the real names in, in any order; the names do not hang on it.
//
// The rules (dos_name.h has the pieces):
// - A valid 8.3 name keeps its upper-case form, unless another spelling of it comes first: of
//   the spellings of one base (case aside) the first in byte order keeps it (an all upper-case
//   spelling is always first), and of two spellings of one whole name likewise. Where the file
//   system ignores case, only the spellings of one whole name count (namesFoldBases).
// - Every other file gets an alias: BASE~N.EXT, BASE up to six characters of its base, N
//   counted per BASE over the real bases in byte order (never a number that would make an
//   8.3 name of the directory or another alias), EXT as aliasExtension gives it. All aliased
//   files of one real base share one alias base; of two that would still share one name the
//   later in byte order gets an alias base of its own.
// - A file first met after the directory was read gets a name no file has been given in this
//   run; a name once given is never given to another file.
// - The table holds a bounded number of aliased files; a file that needs an alias past that is
//   not listed, and namesSkipped() says so. Of the files of the reading that need one, those
//   first in the order above are listed. (The table holds some 130,000 names in all; a file
//   past that is not listed either.)
//
// Building the view of a directory, then using it for the rest of the run:
//   namesReset();
//   every regular, non-hidden file:          namesNote(real);
//   namesSettle();
//   each entry of every walk:                dosNameOf(real, known, dos)
//   or, while the reading is all there is:   readName(file), readDosName(file, dos)
//   looking a listed name up:                aliasedName(dos), holdsName(real, dos), listedName(dos)
#pragma once

#include <cstddef>

namespace platform {

// The aliased files the table has room for.
constexpr std::size_t aliasRoom = 65536;

// For a file system that ignores case: spellings of one base that differ only in case are one
// base, so a valid 8.3 name keeps its upper-case form unless another spelling of the whole name
// comes first (which such a file system shows only where another system made both). Off unless
// asked for; kept across resets, and set before the first note.
void namesFoldBases(bool fold);

// Forgets every name given: the start of a new run, or of another directory.
void namesReset();
// One regular, non-hidden file of the directory (a bare real name).
void namesNote(const char* real);
// Gives the names of the files noted. After it, the names below hold for the rest of the run.
void namesSettle();

// The DOS name of a regular, non-hidden file of the directory (dosNameCapacity bytes), giving
// one to a file met for the first time. known: the file was in the directory when it was read
// (no file has been made in it since), which spares the look at its spellings when the
// directory holds no two that differ only in case. False when the file needs an alias and there
// is no room left: it is not listed.
bool dosNameOf(const char* real, bool known, char* dos);
// The real name of the file given the alias name (case aside), or null when no file has it.
const char* aliasedName(const char* name);
// True when real is the file listed as dos (an upper-case DOS name).
bool holdsName(const char* real, const char* dos);
// True when a file of the view is listed as dos (an upper-case DOS name) or has it as its 8.3
// name in some spelling.
bool namesHaveName(const char* dos);
// The real name of the file listed as dos (an upper-case DOS name), or null when none is.
const char* listedName(const char* dos);
// The files of the reading, in the order they were noted: how many; the real name of one; its
// DOS name (dosNameCapacity bytes), false when it is not listed.
std::size_t namesRead();
const char* readName(std::size_t file);
bool readDosName(std::size_t file, char* dos);
// True when real is a file of the view (noted, or met since), listed or not.
bool namesKnow(const char* real);
// True once a file has gone unlisted for want of room in this run.
bool namesSkipped();

// Tests only: room for fewer aliased files (0 gives back the full room). Kept across resets.
void namesSetRoom(std::size_t files);

}  // namespace platform
