#include "random_tree.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <iterator>
#include <string>
#include <vector>

namespace textsearch::testing {

namespace {

using namespace std::string_literals;

// File contents: the word in every decoding, or not at all.
std::string RandomContent(std::mt19937& random, std::size_t& largeFiles) {
    static const std::string kinds[] = {
        "a needle here\n",
        "A NEEDLE in capitals\r\n",
        "no such word\n",
        "\xEF\xBB\xBF" "needle in UTF-8 with a mark\n",
        "\xFF\xFE" "n\0e\0e\0d\0l\0e\0"s,
        "\xFE\xFF" "\0n\0e\0e\0d\0l\0e"s,
        "need\0le"s,
        "needle \xFF ill-formed for UTF-8",
        "caf\xE9 needle in a code page",
        "",
    };
    std::string content = kinds[random() % std::size(kinds)];
    // A few large files, read in many pieces, the word at the end or nowhere.
    if (largeFiles < 3 && random() % 40 == 0) {
        ++largeFiles;
        std::string large(600000 + random() % 100000, 'x');
        for (std::size_t i = 80; i < large.size(); i += 81) large[i] = '\n';
        return large + (random() % 2 == 0 ? "needle" : "haystack");
    }
    return content;
}

}  // namespace

void MakeRandomTree(const TempFolder& tree, std::mt19937& random, int files) {
    std::vector<std::string> folders{""};
    std::size_t largeFiles = 0;
    // A chain of folders, one below the other, that the files may fall in.
    if (files >= 60) {
        std::string chain;
        for (int level = 0; level < 24; ++level) {
            chain += "c" + std::to_string(level) + "/";
            folders.push_back(chain);
        }
        tree.MakeFolder(chain);
    }
    for (int i = 0; i < files; ++i) {
        if (random() % 12 == 0) {
            folders.push_back(folders[random() % folders.size()] + "d" + std::to_string(i) + "/");
            tree.MakeFolder(folders.back());
        }
        const std::string& folder = folders[random() % folders.size()];
        tree.Write(folder + "f" + std::to_string(i) + ".txt", RandomContent(random, largeFiles));
    }
#ifndef _WIN32
    const std::string& some = folders[random() % folders.size()];
    symlink("nowhere", (tree / (some + "dangling.txt")).c_str());
    mkfifo((tree / (some + "pipe.txt")).c_str(), 0600);
    // Never from the top folder, whose ".." lies outside the tree.
    if (folders.size() > 1) symlink("..", (tree / (folders.back() + "up")).c_str());
    symlink((tree / folders[random() % folders.size()]).c_str(), (tree / "across").c_str());
    tree.Write(folders[random() % folders.size()] + "\xD6\xD0\xCE\xC4.txt", "needle under a GBK name");
#endif
}

}  // namespace textsearch::testing
