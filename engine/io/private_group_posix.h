// Telling a group that nobody but its user belongs to: with user private
// groups (the default of several distributions, with umask 002) each
// user's primary group has the user's name and no other member, and the
// user's folders are writable by that group.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace textsearch {

// What the system's account databases say of one group.
struct GroupFacts {
    std::string name;
    std::vector<std::string> members;             // listed as the group's members
    std::vector<std::string> accountsWithPrimary;  // every account whose primary group it is
};

// True when the group is the private group of the user named `userName`
// whose primary group it is: it has that user's name, lists no member but
// that user, and is no other account's primary group. Nobody else can then
// act with its rights but through the administrator, who can do anything.
bool IsPrivateGroupOf(const std::string& userName, const GroupFacts& group);

// The private group of the user running the search, looked up once, when
// it is first asked of, in the account databases (NSS, which may hold more
// accounts than it lists: an account it cannot enumerate is not seen).
// A folder that only this group and its user can write to is the user's
// alone, unless an access control list grants more; see FolderIsOnlyMine.
// One object serves one walk on one thread.
class PrivateGroup {
public:
    PrivateGroup();

    // True for `gid` when it is this user's private group.
    bool Is(gid_t gid);

private:
    const uid_t user_;
    const gid_t primary_;
    std::optional<bool> primaryIsPrivate_;
};

}  // namespace textsearch
