// Windows opens every folder and file by its path.
#include "io/open_folders.h"

namespace textsearch {

class OpenFolders::Chain {};

OpenFolders::OpenFolders(std::size_t /*heldFolders*/) : chain_(std::make_unique<Chain>()) {}
OpenFolders::~OpenFolders() = default;

EntryKind OpenFolders::KnownKind(std::u16string_view) { return EntryKind::Unknown; }

bool OpenFolders::OpensByPath(std::u16string_view) { return true; }

}  // namespace textsearch
