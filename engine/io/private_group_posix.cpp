/*
 * Decides whether a group id is the effective user's private group. Is compares it with the
 * effective primary group, then has LookUp gather names from the account databases and
 * IsPrivateGroupOf judge them, keeping the verdict. The account calls may reuse static storage, so
 * LookUp copies each name before the next call.
 */
#include "io/private_group_posix.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>

namespace textsearch {

bool IsPrivateGroupOf(const std::string& userName, const GroupFacts& group) {
    if (userName.empty() || group.name != userName) return false;
    const auto isUser = [&userName](const std::string& name) { return name == userName; };
    // An empty list passes: for "ann", no members or just "ann" will do, but "ann" and "bob" will
    // not.
    return std::all_of(group.members.begin(), group.members.end(), isUser) &&
           std::all_of(group.accountsWithPrimary.begin(), group.accountsWithPrimary.end(), isUser);
}

PrivateGroup::PrivateGroup() : user_(geteuid()), primary_(getegid()) {}

namespace {

// What the account databases say of `gid`; false when the user or the
// group is not found.
bool LookUp(uid_t user, gid_t gid, std::string& userName, GroupFacts& facts) {
    const passwd* account = getpwuid(user);
    if (account == nullptr || account->pw_gid != gid) return false;
    userName = account->pw_name;
    const group* entry = getgrgid(gid);
    if (entry == nullptr) return false;
    facts.name = entry->gr_name;
    for (char* const* member = entry->gr_mem; member != nullptr && *member != nullptr; ++member)
        facts.members.emplace_back(*member);
    setpwent();
    while (const passwd* other = getpwent()) {
        if (other->pw_gid == gid) facts.accountsWithPrimary.emplace_back(other->pw_name);
    }
    endpwent();
    return true;
}

}  // namespace

bool PrivateGroup::Is(gid_t gid) {
    // Another group is refused without a lookup; a failed lookup is kept as false.
    if (gid != primary_) return false;
    if (!primaryIsPrivate_) {
        std::string userName;
        GroupFacts facts;
        primaryIsPrivate_ = LookUp(user_, gid, userName, facts) && IsPrivateGroupOf(userName, facts);
    }
    return *primaryIsPrivate_;
}

}  // namespace textsearch
