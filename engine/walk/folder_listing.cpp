/*
 * Packs a folder's entry names into one buffer, in the host's own form, and gives them back as
 * UTF-16 text.
 */
#include "textsearch/host_path.h"
#include "walk/folder_lister.h"

namespace textsearch {

void FolderListing::AppendName(const ListedEntry& entry, std::u16string& out) const {
#ifdef _WIN32
    out += Name(entry);
#else
    AppendTextFromHostBytes(Name(entry), out);
#endif
}

void FolderListing::Add(std::u16string_view name, EntryKind kind, bool link) {
    const std::size_t at = names.size();
#ifdef _WIN32
    names += name;
#else
    AppendHostBytesFromText(name, names);
#endif
    // Measured before the zero goes in: "ab" then "c" are stored as start 0, length 2 and start 3,
    // length 1.
    entries.push_back(ListedEntry{static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(names.size() - at), kind, link});
    names.push_back(0);
}

}  // namespace textsearch
