// libFuzzer target: the search on several threads must give what the walk
// alone gives (the hits in walk order, the problems in order, the count) on
// any tree the input describes, at any number of threads, on the disk and
// on a share whose every request waits a round trip (the share benchmark's
// FUSE model, mounted for the run, keeping nothing cached): there the
// storage is found slow, workers are added for the waits, files are taken
// from the folders in turn, buffers are lent, folders are listed by
// whichever thread is free and files open through their folders' handles.
//   input: [threads (low 3 bits), on the share (0x08), ignoring case (0x10)]
//   then the tree, one byte a step (see fuzz_tree.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuse_mount.h"
#include "fuzz/fuzz_tree.h"
#include "search_outcome.h"
#include "test_support.h"

namespace {

using textsearch::testing::TempFolder;

// What a file holds: the word in the decodings a search tells apart, or not.
std::string FileBytes(std::size_t step, std::uint8_t byte) {
    static const std::string kinds[] = {
        "a needle here\n",
        "A NEEDLE in capitals\r\n",
        "no such word\n",
        std::string("\xFF\xFE" "n\0e\0e\0d\0l\0e\0", 14),
        std::string("need\0le", 7),
        "needle \xFF ill-formed for UTF-8",
        "",
    };
    return kinds[(step + (byte >> 3)) % std::size(kinds)];
}

// Two shares of one source folder, mounted for the whole run where FUSE
// will mount: one whose every request waits, for the search on several
// threads, and one that answers at once, for the one-thread search it is
// held to (which would take far longer on the other). Both keep nothing
// cached, so that each sees the tree as it is now.
class Shares {
public:
    Shares()
        : slow_(TEXTSEARCH_SHARE_FS_PATH, Arguments(slowPoint_, "0.5"), slowPoint_.path()),
          quick_(TEXTSEARCH_SHARE_FS_PATH, Arguments(quickPoint_, "0"), quickPoint_.path()) {
        if (!Mounted()) std::fprintf(stderr, "FUSE would not mount here: the disk alone is searched\n");
    }
    bool Mounted() const { return slow_.Mounted() && quick_.Mounted(); }
    const std::string& Source() const { return source_.path(); }
    // `path` under the source, as each share shows it.
    std::string OnSlow(const std::string& path) const { return Through(slowPoint_, path); }
    std::string OnQuick(const std::string& path) const { return Through(quickPoint_, path); }
    // `text` with the quick share's folder put for the slow one's.
    std::string AsOnSlow(std::string text) const {
        for (std::size_t at = 0; (at = text.find(quickPoint_.path(), at)) != std::string::npos;) {
            text.replace(at, quickPoint_.path().size(), slowPoint_.path());
            at += slowPoint_.path().size();
        }
        return text;
    }

private:
    std::vector<std::string> Arguments(const TempFolder& point, const char* roundTrip) const {
        return {source_.path(), point.path(), "--round-trip-ms", roundTrip, "--cache-s", "0", "--stats", "/dev/null"};
    }
    std::string Through(const TempFolder& point, const std::string& path) const {
        return point.path() + path.substr(source_.path().size());
    }

    TempFolder source_;
    TempFolder slowPoint_;
    TempFolder quickPoint_;
    textsearch::testing::FuseMount slow_;
    textsearch::testing::FuseMount quick_;
};

using Outcome = textsearch::testing::SearchOutcome;

Outcome Searched(const std::string& folder, bool ignoreCase, int threads) {
    return textsearch::testing::SearchedFor(folder, ignoreCase ? u"NEEDLE" : u"needle", ignoreCase, threads, 1252);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const Shares shares;
    const int threads = 2 + (data[0] & 7);
    const bool onShare = (data[0] & 0x08) != 0 && shares.Mounted();
    const bool ignoreCase = (data[0] & 0x10) != 0;
    const TempFolder tree(onShare ? shares.Source() : std::string());
    textsearch::testing::MakeFuzzTree(tree, data + 1, size - 1, FileBytes);
    Outcome alone = Searched(onShare ? shares.OnQuick(tree.path()) : tree.path(), ignoreCase, 1);
    const Outcome parallel = Searched(onShare ? shares.OnSlow(tree.path()) : tree.path(), ignoreCase, threads);
    if (onShare) {
        for (std::u16string& hit : alone.hits) {
            hit = textsearch::testing::U16(shares.AsOnSlow(textsearch::testing::U8(hit)));
        }
        for (std::string& problem : alone.problems) problem = shares.AsOnSlow(problem);
    }
    if (!(parallel == alone)) {
        std::fprintf(stderr, "%d threads%s: %zu hits, %zu problems, %d files; alone: %zu hits, %zu problems, %d files\n",
                     threads, onShare ? " on the share" : "", parallel.hits.size(), parallel.problems.size(),
                     parallel.count, alone.hits.size(), alone.problems.size(), alone.count);
        std::abort();
    }
    return 0;
}
