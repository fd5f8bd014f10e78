// A plain model of the DOS names a run gives (the rules of platform/common/name_view.h), written
// as obviously as it can be, with ordered containers and without a bound on memory: the random
// test holds the name view to it. The pieces of a name (aliasPrefix, aliasExtension, aliasBase,
// isDosName) are dos_name.h's, tested on their own.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace model {

class Names {
  public:
    // foldBases as namesFoldBases; room: the aliased files listed at most.
    Names(bool foldBases, std::size_t room) : fold_(foldBases), room_(room) {}

    // The files of the directory when it is read, in any order.
    void read(const std::vector<std::string>& files);
    // The DOS name of a file, "" when it is not listed; a file not read gets its name now.
    std::string name(const std::string& real);
    // The real name of the file given the alias (an upper-case DOS name), "" when none has it.
    std::string aliased(const std::string& dos) const;
    bool skipped() const { return skipped_; }

  private:
    struct Group {
        std::string prefix;
        int number;  // 0: none left
    };
    // Gives the group the first number from next on whose alias base is no 8.3 name's base and
    // no other group's; the number, or where the numbers ran out.
    int number(Group& group, int next);
    std::string dosOf(const Group& group, const std::string& real) const;
    void give(const std::string& real, const std::string& dos, bool alias);

    bool fold_;
    std::size_t room_;
    std::map<std::string, std::string> firstBase_;  // upper-case base of an 8.3 name: first spelling
    std::map<std::string, std::string> firstName_;  // upper-case 8.3 name: first spelling
    std::set<std::string> dosBases_;                // upper-case bases of the 8.3 names met
    std::set<std::string> claimed_;                 // alias bases of the groups
    std::vector<Group> groups_;
    std::map<std::string, std::size_t> ownGroup_;  // real base: its own group
    std::map<std::string, std::string> given_;     // real name: DOS name ("" not listed)
    std::set<std::string> taken_;                  // DOS names given
    std::map<std::string, std::string> aliases_;   // alias: real name
    std::size_t aliasCount_ = 0;
    bool skipped_ = false;
};

}  // namespace model
