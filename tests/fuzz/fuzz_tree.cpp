/*
 * Turns fuzz bytes into folders, files and links on disk, one byte a step. Folders made so far are
 * kept in a growing list that later steps index, so the same bytes give the same layout.
 */
#include "fuzz/fuzz_tree.h"

#include <unistd.h>

namespace textsearch::testing {

std::vector<std::string> MakeFuzzTree(const TempFolder& tree, const std::uint8_t* steps, std::size_t count,
                                      const std::function<std::string(std::size_t, std::uint8_t)>& fileBytes) {
    std::vector<std::string> folders{""};
    for (std::size_t i = 0; i < count && i < kMostTreeSteps && steps[i] != kTreeEnds; ++i) {
        const unsigned what = steps[i] & 7;
        // With folders {"", "d0/"}, byte 0x0A at step 1 gives what = 2 and index 1 % 2 = 1, making
        // "d0/.h1/". `in` points into the vector, so it must not be used after push_back.
        const std::string& in = folders[(steps[i] >> 3) % folders.size()];
        const std::string name = std::to_string(i);
        switch (what) {
            case 0:
            case 1:
            case 2: {
                std::string folder = in + (what == 2 ? ".h" : "d") + name + "/";
                tree.MakeFolder(folder);
                folders.push_back(std::move(folder));
                break;
            }
            case 3:
            case 4: tree.Write(in + "f" + name, fileBytes(i, steps[i])); break;
            case 5:
                // Never from the top folder, whose ".." lies outside the tree.
                if (!in.empty()) symlink("..", (tree / (in + "up" + name)).c_str());
                break;
            case 6: {
                // The top three bits choose the target, so it is one of the first eight folders;
                // they also take part in choosing `in`.
                const std::string& to = folders[(steps[i] >> 5) % folders.size()];
                symlink((tree / to).c_str(), (tree / (in + "to" + name)).c_str());
                break;
            }
            default: symlink("nowhere", (tree / (in + "no" + name)).c_str()); break;
        }
    }
    return folders;
}

}  // namespace textsearch::testing
