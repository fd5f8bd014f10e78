// The plain model of the DOS names; see name_model.h.

#include "name_model.h"

#include <algorithm>
#include <tuple>

#include "platform/common/dos_name.h"

namespace model {

namespace {

std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Cuts at the last dot only: "abc.d.txt" gives "abc.d", "log." gives "log", and ".txt" gives an
// empty base.
std::string baseOf(const std::string& name) {
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string prefixOf(const std::string& name) {
    char prefix[platform::aliasPrefixCapacity];
    platform::aliasPrefix(name.c_str(), prefix);
    return prefix;
}

std::string extensionOf(const std::string& name) {
    char ext[platform::dosExtensionCapacity];
    platform::aliasExtension(name.c_str(), ext);
    return ext;
}

// An empty result stands for a refusal by aliasBase; number() takes it as the end of the numbers
// and stops there.
std::string aliasBaseOf(const std::string& prefix, int number) {
    char base[platform::dosBaseCapacity];
    return platform::aliasBase(prefix.c_str(), static_cast<std::uint32_t>(number), base) ? base : "";
}

bool isDos(const std::string& name) { return platform::isDosName(name.c_str()); }

}  // namespace

int Names::number(Group& group, int next) {
    for (;; next++) {
        std::string base = aliasBaseOf(group.prefix, next);
        if (base.empty()) {
            group.number = 0;
            skipped_ = true;
            return next;
        }
        // claimed_ is shared by all prefixes, so two prefixes that yield the same base cannot both
        // have it. With 1 used by an 8.3 name and 2 claimed, the group gets 3, and read() goes on
        // from 4.
        if (dosBases_.count(base) == 0 && claimed_.count(base) == 0) {
            group.number = next;
            claimed_.insert(base);
            return next;
        }
    }
}

std::string Names::dosOf(const Group& group, const std::string& real) const {
    if (group.number == 0) return "";
    std::string ext = extensionOf(real);
    return aliasBaseOf(group.prefix, group.number) + (ext.empty() ? "" : "." + ext);
}

// Stores the empty name too, so a file once refused stays refused when name() asks again.
void Names::give(const std::string& real, const std::string& dos, bool alias) {
    given_[real] = dos;
    if (dos.empty()) {
        skipped_ = true;
        return;
    }
    taken_.insert(dos);
    // An 8.3 name goes into taken_ alone, which is why aliased() finds nothing for it.
    if (alias) aliases_[dos] = real;
}

// Expects a fresh object, as the numbering runs over all of groups_. The set drops duplicates and
// fixes the order, so neither the names nor the cut at room_ depends on the order of files.
void Names::read(const std::vector<std::string>& files) {
    std::set<std::string> all(files.begin(), files.end());

    // The first spelling of every base and every whole name among the 8.3 names.
    for (const std::string& f : all) {
        if (!isDos(f)) continue;
        dosBases_.insert(upper(baseOf(f)));
        std::string& base = firstBase_[upper(baseOf(f))];
        if (base.empty() || baseOf(f) < base) base = baseOf(f);
        std::string& name = firstName_[upper(f)];
        if (name.empty() || f < name) name = f;
    }
    std::vector<std::string> aliased;
    for (const std::string& f : all) {
        // Upper case sorts first, so with LOG.TXT and log.p01 the base spelling "LOG" wins:
        // log.p01 needs an alias although its whole name is unique. With fold_ both keep their
        // names.
        bool keeps =
            isDos(f) && (fold_ || firstBase_[upper(baseOf(f))] == baseOf(f)) && firstName_[upper(f)] == f;
        if (keeps) {
            give(f, upper(f), false);
        } else {
            aliased.push_back(f);
        }
    }

    // The aliased files by real base, extension as listed, real name; the first room of them
    // listed, in groups.
    std::sort(aliased.begin(), aliased.end(), [](const std::string& a, const std::string& b) {
        return std::make_tuple(baseOf(a), extensionOf(a), a) < std::make_tuple(baseOf(b), extensionOf(b), b);
    });
    std::map<std::string, std::size_t> groupOf;
    for (std::size_t i = 0; i < aliased.size(); i++) {
        const std::string& f = aliased[i];
        if (i >= room_) {
            give(f, "", true);
            continue;
        }
        // Files of one group must differ in extension, since they share the alias base. For one
        // real base with extensions P01, P01, TXT, the first opens the own group, the second a
        // group of its own, and the third goes back to the own group.
        bool sameBase = i > 0 && baseOf(aliased[i - 1]) == baseOf(f);
        if (!sameBase) {
            ownGroup_[baseOf(f)] = groups_.size();
            groupOf[f] = groups_.size();
            groups_.push_back(Group{prefixOf(f), 0});
        } else if (extensionOf(aliased[i - 1]) == extensionOf(f)) {
            groupOf[f] = groups_.size();
            groups_.push_back(Group{prefixOf(f), 0});
        } else {
            groupOf[f] = ownGroup_[baseOf(f)];
        }
        aliasCount_++;
    }

    // Numbers per prefix, the groups of each in the order they were made.
    std::vector<std::size_t> byPrefix;
    for (std::size_t g = 0; g < groups_.size(); g++) byPrefix.push_back(g);
    // The sort must be stable: groups with equal prefixes get their numbers in the order they were
    // made.
    std::stable_sort(byPrefix.begin(), byPrefix.end(),
                     [this](std::size_t a, std::size_t b) { return groups_[a].prefix < groups_[b].prefix; });
    int next = 1;
    for (std::size_t i = 0; i < byPrefix.size(); i++) {
        if (i == 0 || groups_[byPrefix[i - 1]].prefix != groups_[byPrefix[i]].prefix) next = 1;
        next = number(groups_[byPrefix[i]], next) + 1;
    }
    for (const auto& [f, g] : groupOf) give(f, dosOf(groups_[g], f), true);
}

std::string Names::name(const std::string& real) {
    auto known = given_.find(real);
    if (known != given_.end()) return known->second;

    // A file met since the reading: its 8.3 name when it is the first spelling (a base or name
    // not met before is taken by it) and no file has the name.
    if (isDos(real)) {
        std::string base = upper(baseOf(real));
        dosBases_.insert(base);
        bool first = true;
        if (!fold_) first = firstBase_.emplace(base, baseOf(real)).first->second == baseOf(real);
        // The emplace stands before "&& first" so that the whole name is recorded even when the
        // base has already failed; the other way round it would be skipped.
        first = firstName_.emplace(upper(real), real).first->second == real && first;
        // An alias given earlier may already be this very name; the file then needs an alias
        // itself.
        if (first && taken_.count(upper(real)) == 0) {
            give(real, upper(real), false);
            return upper(real);
        }
    }
    // Checked after the 8.3 case, so names kept as they are use up no room.
    if (aliasCount_ >= room_) {
        give(real, "", true);
        return "";
    }
    aliasCount_++;
    // Its real base's own group when the name is free there, else a group of its own.
    auto own = ownGroup_.find(baseOf(real));
    if (own != ownGroup_.end()) {
        std::string dos = dosOf(groups_[own->second], real);
        if (!dos.empty() && taken_.count(dos) == 0) {
            give(real, dos, true);
            return dos;
        }
    }
    Group group{prefixOf(real), 0};
    // Searching from 1 is enough, because number() passes over bases in use and none is ever
    // released. It must run before the push_back, which stores a copy of the group.
    number(group, 1);
    // The first group of a real base stays its own; groups added later for clashing extensions do
    // not replace it.
    if (own == ownGroup_.end()) ownGroup_[baseOf(real)] = groups_.size();
    groups_.push_back(group);
    std::string dos = dosOf(group, real);
    give(real, dos, true);
    return dos;
}

std::string Names::aliased(const std::string& dos) const {
    auto it = aliases_.find(dos);
    return it != aliases_.end() ? it->second : "";
}

}  // namespace model
