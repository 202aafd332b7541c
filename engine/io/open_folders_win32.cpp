// Windows opens every folder and file by its path.
#include "io/open_folders.h"

namespace textsearch {

class OpenFolders::Chain {};

OpenFolders::OpenFolders(std::size_t /*heldFolders*/) : chain_(std::make_unique<Chain>()) {}
OpenFolders::~OpenFolders() = default;

EntryKind OpenFolders::KnownKind(std::u16string_view) { return EntryKind::Unknown; }

void OpenFolders::AtEntry(std::u16string_view) {}

// A share sees one request for a whole path (SMB opens by the path within
// the share): nothing is gained by a folder's handle.
bool OpenFolders::SharesFolders() { return false; }

SharedFolder::~SharedFolder() = default;  // never made here

}  // namespace textsearch
