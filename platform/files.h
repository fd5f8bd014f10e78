// The files of the directories the program works in, as the logic sees them: DOS names for every
// regular file (platform/common/name_view.h), walks over them, names looked up, files deleted,
// programs run. Written once over the primitives of platform.h, for every system alike
// (platform/common/); nothing here calls the system itself.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace platform {

// ---- Names ------------------------------------------------------------------------------------

// Looks at a path (a bare name is found regardless of case). Never fails: a missing or
// unreadable path gives kindNone.
FileInfo fileInfo(const char* path);

// Deletes the file (a bare name is found regardless of case) only when it is the noted file,
// unchanged, as fileRemoveIfSame (platform.h) judges it: *removed tells, kept names a file set
// aside. 0, also when nothing or another file has the name; or an error number.
int fileDeleteIfSame(const char* name, const FileIdentity& noted, bool* removed, char* kept,
                     std::size_t capacity);

// The word that names a file on a program's command line: a listed (DOS) name turned into the
// real file's spelling, any other name as given; a bare name beginning with "-" gets "./"
// (".\\" on Windows) before it, so it is never read as an option. 0, or the system's error
// number for a name too long when the word does not fit in capacity bytes.
int fileArgument(const char* name, char* out, std::size_t capacity);

// The word that names a file to the decoder: fileArgument's word, unless the decoder cannot read
// that name (decoderSpelling in platform.h; a link may reach the file then). 0, nameNotTaken, or
// an error number as fileArgument.
int decoderArgument(const char* name, char* out, std::size_t capacity);

// Counts a change this program made to the current directory by other means than the calls
// here (a link for the decoder made or removed, a file renamed): what a walk read before is
// looked at again.
void noteOwnChange();

// ---- Directory walk -------------------------------------------------------------------------
// One walk at a time. The pattern is a directory followed by a DOS wildcard ("*.*" for the
// current directory, "/x/*.COR"); names come as bare upper-case 8.3 names, regular files only,
// in the directory's own order. The walk stays valid while files are deleted or created: an
// entry this program may have changed since the walk began is looked at before it comes, and a
// file made meanwhile comes once or not at all.

int walkStart(const char* pattern);               // 0, or an error number (then no entry will come)
bool walkNext(char* name, std::size_t capacity);  // false when no further entry
// The error number of a read of the directory that ended the walk before its end, or 0.
int walkError();
void walkEnd();
// True once a walk of this run has passed over files because the room for their DOS names is
// used up; stays true for the rest of the run.
bool walkSkippedNames();
// A new run in the same process (a watch's next batch): the next walk or look-up reads the
// directory's names and aliases anew, as at the start of a run.
void namesForget();

// ---- Program start --------------------------------------------------------------------------

// programRunWait (platform.h), noted as a change of the directories: the program may have made
// or deleted files, so what a walk read before is looked at again.
int runProgram(const char* path, const char* const* argv, ProgramResult* result);

}  // namespace platform
