// Windows opens every folder and file by its path.
#include "io/open_folders.h"

namespace textsearch {

class OpenFolders::Chain {};

OpenFolders::OpenFolders() : chain_(std::make_unique<Chain>()) {}
OpenFolders::~OpenFolders() = default;

}  // namespace textsearch
