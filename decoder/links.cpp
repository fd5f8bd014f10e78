// Second names for the decoder, over the link primitives of platform.h. The state of the latest
// run's links is runState.links; the backend keeps its own notes of the links standing, so that
// every end of the program removes them.

#include "decoder/links.h"

#include <cstring>

#include "base/console.h"
#include "base/end.h"
#include "base/run_state.h"
#include "base/translate.h"
#include "decoder/contract.h"
#include "platform/files.h"

namespace {

// The files the decoder writes under the stem of the file it is given (in lower case, as it
// spells them: coderSpelling).
const char* const madeByDecoder[] = {extErrorReport, extIndex, extMetafile};

bool isAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (platform::lower(c) >= 'a' && platform::lower(c) <= 'z');
}

// One of the coder's extensions as the coder spells it, in lower case.
BoundedString<4> coderSpelling(const char* ext) {
    char lowered[platform::partExtensionCapacity];
    platform::lowerCopy(ext, lowered);
    return BoundedString<4>(lowered);
}

// Where a bare real name's extension begins (its last dot), or its end.
std::size_t stemLength(const char* name) {
    const char* dot = std::strrchr(name, '.');
    return dot != nullptr ? static_cast<std::size_t>(dot - name) : std::strlen(name);
}

// A link's extension for the real name: its own extension in lower case, as the decoder spells
// the files it opens, where that is one to three letters or digits; none otherwise.
BoundedString<4> linkExtension(const char* real) {
    BoundedString<4> ext;
    const char* dot = std::strrchr(real, '.');
    if (dot == nullptr) return ext;
    const std::size_t length = std::strlen(dot + 1);
    if (length < 1 || length > 3) return ext;
    ext.append('.');
    for (const char* p = dot + 1; *p != '\0'; p++) {
        if (!isAsciiAlnum(*p)) return BoundedString<4>();
        ext.append(platform::lower(*p));
    }
    return ext;
}

// A correction file (".cor", ".c01" to ".cff"): the decoder would take up the metafile of the
// link's base, not the one of the file's own, so it is never linked.
bool isCorrection(const BoundedString<4>& ext) {
    return ext.equals(coderSpelling(extCorrection)) ||
           (ext.length() == 4 && ext.at(1) == 'c' && platform::hexValue(ext.at(2)) >= 0 &&
            platform::hexValue(ext.at(3)) >= 0);
}

// The real bare name of a file of the current directory, as the decoder would be given it; false
// for a name with a directory part or one not to be had.
bool realBareName(const char* fileName, Path* real) {
    if (platform::hasDirectoryPart(fileName)) return false;
    char word[platform::pathCapacity + 2];
    if (platform::fileArgument(fileName, word, sizeof word) != 0) return false;
    const char* bare = word;
    // The word of a name that begins with "-" has "." and the separator before it.
    if (bare[0] == '.' && bare[1] == platform::dirSeparator()) bare += 2;
    if (platform::hasDirectoryPart(bare)) return false;
    real->assign(bare);
    return real->length() == std::strlen(bare);
}

platform::FileIdentity identityOf(const char* name) {
    platform::FileIdentity identity{};
    if (platform::fileIdentity(name, &identity) != 0) identity = platform::FileIdentity{};
    return identity;
}

// Nothing but the link changed the file: the same file, with the same stamps and change time.
bool untouched(const platform::FileIdentity& a, const platform::FileIdentity& b) {
    return platform::sameFileUnchanged(a, b) && a.changed == b.changed;
}

// The real name of the file of link i.
Path linkedReal(std::uint16_t i) {
    const DecoderLinks& l = runState.links;
    if (i == 0) return l.given;
    Path real;
    if (!composePath(&real, l.stem, runState.linkTable.extensions[i])) real.clear();
    return real;
}

Text linkName(const BoundedString<8>& base, const BoundedString<4>& ext) { return compose(base, ext); }

// Links the regular file existing as base + ext and notes it as the next link. 0, or the error
// number of a link that cannot be made.
int addLink(const char* existing, const BoundedString<4>& ext) {
    DecoderLinks& l = runState.links;
    if (l.count >= maxDecoderLinks) return platform::errorTooManyOpen();
    const platform::FileIdentity before = identityOf(existing);
    if (before.kind != platform::kindFile) return platform::errorNotFound();
    const int err = platform::linkMake(existing, linkName(l.base, ext).c_str());
    if (err != 0) return err;
    runState.linkTable.extensions[l.count] = ext;
    runState.linkTable.before[l.count] = before;
    runState.linkTable.linked[l.count] = identityOf(existing);
    runState.linkTable.afterwards[l.count] = platform::FileIdentity{};
    l.count++;
    return 0;
}

// Removes the links standing, each file's identity taken before and after; says which stays.
void removeLinks() {
    DecoderLinks& l = runState.links;
    // What stands now, before the links go; then, where nothing but the links changed a file,
    // what it is after.
    for (std::uint16_t i = 0; i < l.count; i++)
        runState.linkTable.afterwards[i] = identityOf(linkedReal(i).c_str());
    char stays[platform::pathCapacity];
    const int err = platform::linksRemove(stays, sizeof stays);
    platform::noteOwnChange();
    l.standing = false;
    for (std::uint16_t i = 0; i < l.count; i++) {
        runState.linkTable.afterwards[i] =
            untouched(runState.linkTable.afterwards[i], runState.linkTable.linked[i])
                ? identityOf(linkedReal(i).c_str())
                : platform::FileIdentity{};
    }
    if (err != 0) {
        showMessage(fill(tr("%s, ein zweiter Name für 7PLUS, ließ sich nicht löschen und bleibt stehen."),
                         shownName(stays)));
    }
}

}  // namespace

bool decoderReaches(const char* fileName) {
    char word[platform::pathCapacity + 2];
    const int err = platform::decoderArgument(fileName, word, sizeof word);
    if (err != platform::nameNotTaken) return true;
    Path real;
    if (!realBareName(fileName, &real)) return false;
    const BoundedString<4> ext = linkExtension(real.c_str());
    if (isCorrection(ext)) return false;
    BoundedString<8> base;
    char baseText[16];
    if (platform::linkBaseFree(baseText, sizeof baseText) != 0) return false;
    base.assign(baseText);
    // A trial: the file system and the rights allow the link, or nothing will.
    const bool made = platform::linkMake(real.c_str(), linkName(base, ext).c_str()) == 0;
    char stays[platform::pathCapacity];
    platform::linksRemove(stays, sizeof stays);
    platform::noteOwnChange();
    return made;
}

int decoderWord(const char* fileName, bool extract, bool wholeSet, char* out, std::size_t capacity) {
    DecoderLinks& l = runState.links;
    l.count = 0;
    l.standing = false;
    const int err = platform::decoderArgument(fileName, out, capacity);
    if (err != platform::nameNotTaken) return err;
    Path real;
    if (!realBareName(fileName, &real)) return err;
    const BoundedString<4> ext = linkExtension(real.c_str());
    if (isCorrection(ext)) return err;
    char baseText[16];
    const int baseErr = platform::linkBaseFree(baseText, sizeof baseText);
    if (baseErr != 0) return baseErr;
    l.base.assign(baseText);
    l.given = real;
    l.stem.assign(real.c_str(), stemLength(real.c_str()));
    l.standing = true;
    platform::noteOwnChange();
    const int linkErr = addLink(real.c_str(), ext);
    if (linkErr != 0) {
        removeLinks();
        return linkErr;
    }
    // The decoder looks for the later parts in order and stops at the first that is missing.
    for (unsigned part = 2; wholeSet && part <= maxSetParts; part++) {
        char partExt[platform::partExtensionCapacity];
        platform::partExtension(part, true, partExt);
        Path existing;
        if (!composePath(&existing, l.stem, partExt) ||
            addLink(existing.c_str(), BoundedString<4>(partExt)) != 0)
            break;
    }
    Path correction;
    const BoundedString<4> correctionExt = coderSpelling(extCorrection);
    if (!extract && composePath(&correction, l.stem, correctionExt.c_str()))
        addLink(correction.c_str(), correctionExt);
    const Text word = linkName(l.base, ext);
    if (word.length() + 1 > capacity) {
        removeLinks();
        return platform::errorNameTooLong();
    }
    std::memcpy(out, word.c_str(), word.length() + 1);
    return 0;
}

void takeLinksBack() {
    DecoderLinks& l = runState.links;
    if (!l.standing) return;
    removeLinks();
    for (const char* madeExt : madeByDecoder) {
        const BoundedString<4> ext = coderSpelling(madeExt);
        const Text made = linkName(l.base, ext);
        if (identityOf(made.c_str()).kind != platform::kindFile) continue;
        Path own;
        const bool named = composePath(&own, l.stem, ext);
        const int err =
            named ? platform::fileReplace(made.c_str(), own.c_str()) : platform::errorNameTooLong();
        platform::noteOwnChange();
        if (err != 0) {
            showMessage(fill(tr("7PLUS hat %s geschrieben; es lässt sich nicht in %s umbenennen und bleibt "
                                "unter seinem Namen stehen."),
                             shownName(made.c_str()), shownName(own.c_str())));
        }
    }
}

platform::FileIdentity identityAfterLinks(const platform::FileIdentity& noted) {
    const DecoderLinks& l = runState.links;
    for (std::uint16_t i = 0; i < l.count; i++) {
        if (runState.linkTable.afterwards[i].kind != platform::kindNone &&
            untouched(noted, runState.linkTable.before[i]))
            return runState.linkTable.afterwards[i];
    }
    return noted;
}

void sweepLeftoverLinks() {
    char left[4096];
    const int err = platform::linksSweep(left, sizeof left);
    platform::noteOwnChange();
    if (err != 0 && platform::errorOfTheMachine(err)) fatalError(err, "sweepLeftoverLinks");
    for (const char* name = left; *name != '\0'; name += std::strlen(name) + 1) {
        showMessage(fill(tr("%s ist von einem abgebrochenen Lauf übrig und bleibt stehen: es ist der einzige "
                            "Name seines Files."),
                         shownName(name)));
    }
}
