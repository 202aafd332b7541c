// The kernel's own file systems (proc, sysfs, devtmpfs, ...) met by a search:
// below its start they are not entered; a search that starts on one follows
// no link there and never opens the files whose reading takes what they give.
// Runs the real textsearch-cli, watched with strace where a test says so.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "test_support.h"

namespace textsearch {
namespace {

using testing::TempFolder;
using Outcome = testing::ProgramOutcome;

const std::vector<std::string> kThreadCounts = {"1", "8"};

// The search, ended after a minute: one that does not end fails the test
// rather than hanging it.
Outcome Search(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"60", TEXTSEARCH_CLI_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return testing::RunProgram("/usr/bin/timeout", command);
}

// The lines of `text`, sorted: the walk meets a folder's entries in the
// order its file system gives them.
std::vector<std::string> SortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The search's command under strace: a sanitizer's leak check cannot run
// under ptrace, and is left out there.
std::vector<std::string> Watched(std::vector<std::string> command) {
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string asan = options != nullptr && *options != '\0' ? std::string(options) + ":" : std::string();
    command.insert(command.begin(), {"/usr/bin/env", "ASAN_OPTIONS=" + asan + "detect_leaks=0"});
    return command;
}

bool StraceWorks() {
    return access("/usr/bin/strace", X_OK) == 0 &&
           testing::RunProgram("/usr/bin/strace", {"-o", "/dev/null", "/bin/true"}).exitCode == 0;
}

std::string Escaped(const std::string& text) {
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// The lines of the system calls strace noted (with -y, which shows the
// path of each descriptor) that list `text`, or look up or open anything
// through it or below it. Opening `text` itself, and looking at what it is
// through that handle, is none of these.
std::vector<std::string> CallsEntering(const std::string& log, const std::string& text) {
    const std::string place = Escaped(text);
    const std::regex entering("(getdents64|openat|openat2|newfstatat|statx|readlinkat|faccessat2?)\\(\\d+<" + place +
                              ">(, \"[^\"]|,|\\))|<" + place + "/|\"" + place + "/");
    std::vector<std::string> found;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        // Its status through its own handle: an empty name.
        if (line.find('<' + text + ">, \"\"") != std::string::npos) continue;
        if (std::regex_search(line, entering)) found.push_back(line);
    }
    return found;
}

// Links below the start onto the machine's proc, sysfs and devices: not
// entered, and no failure. The search's own command line, which holds the
// text, would be found in proc (its status) if it were entered.
TEST(KernelFileSystems, LinksOntoThemFromBelowTheStartAreNotEntered) {
    TempFolder tree;
    tree.Write("a.txt", "the Probe-41 text");
    tree.Write("deeper/b.txt", "Probe-41");
    for (const char* system : {"/proc", "/sys", "/dev"}) {
        struct stat st;
        if (stat(system, &st) == 0) {
            ASSERT_EQ(symlink(system, (tree / (system + 1)).c_str()), 0);
        }
    }
    for (const std::string& threads : kThreadCounts) {
        SCOPED_TRACE("-j " + threads);
        const Outcome r = Search({"-j", threads, tree.path(), "*.*", "Probe-41"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(SortedLines(r.out), (std::vector<std::string>{tree / "a.txt", tree / "deeper/b.txt"}));
        EXPECT_EQ(r.err, "");
    }
}

// Real mounts of proc and sysfs below the start, in a private mount
// namespace (root only), found directly and through a bind mount of the
// start's parent: nothing under them is listed, opened or named as a
// failure, and the files beside them are found.
TEST(KernelFileSystems, MountedBelowTheStartTheyAreNeitherListedNorOpened) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting proc and sysfs needs root";
    if (!StraceWorks()) GTEST_SKIP() << "strace cannot watch a program here";
    TempFolder tree;
    const std::string start = tree.MakeFolder("start");
    tree.Write("start/a.txt", "Probe-41");
    tree.Write("start/inside/b.txt", "Probe-41");
    tree.MakeFolder("start/inside/proc");
    tree.MakeFolder("start/sys");
    const std::string bound = tree.MakeFolder("bound");
    const std::string log = tree / "calls";
    // Exit 77: the namespace or the mounts could not be made.
    const std::string script =
        "mount -t proc proc \"$1/inside/proc\" && mount -t sysfs sysfs \"$1/sys\" &&"
        " mount --rbind \"$1/..\" \"$2\" || exit 77;"
        " shift 2; exec /usr/bin/strace -f -y -qq -o \"$@\"";
    for (const bool throughBind : {false, true}) {
        const std::string searched = throughBind ? bound + "/start" : start;
        for (const std::string& threads : kThreadCounts) {
            SCOPED_TRACE((throughBind ? "through the bind mount, -j " : "-j ") + threads);
            std::vector<std::string> command = {"--mount", "--propagation", "private", "/bin/sh", "-c", script,
                                                "sh", start, bound, log};
            for (const std::string& part : Watched({"/usr/bin/timeout", "60", TEXTSEARCH_CLI_PATH, "-j", threads,
                                                    searched, "*.*", "Probe-41"}))
                command.push_back(part);
            const Outcome r = testing::RunProgram("/usr/bin/unshare", command);
            if (r.exitCode == 77) GTEST_SKIP() << "no private mount namespace here: " << r.err;
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(SortedLines(r.out), (std::vector<std::string>{searched + "/a.txt", searched + "/inside/b.txt"}));
            EXPECT_EQ(r.err, "");
            const std::string calls = TempFolder::Read(log);
            ASSERT_NE(calls.find("getdents64"), std::string::npos) << "strace noted nothing of the walk";
            for (const std::string& mounted : {searched + "/inside/proc", searched + "/sys"})
                EXPECT_EQ(CallsEntering(calls, mounted), std::vector<std::string>()) << mounted;
        }
    }
}

// A search started in the machine's proc: it ends, lists no path through
// a link (the processes' cwd, root, exe and descriptors lead into every
// tree the system has open, the search's own folders among them), and never
// opens the kernel's message buffer, whose reading takes the messages from
// the system log.
TEST(KernelFileSystems, StartedInProcTheSearchEndsFollowsNoLinkAndNeverOpensTheMessageBuffer) {
    struct stat st;
    if (stat("/proc/self/status", &st) != 0) GTEST_SKIP() << "no proc mounted at /proc";
    if (!StraceWorks()) GTEST_SKIP() << "strace cannot watch a program here";
    TempFolder tree;
    const std::string log = tree / "calls";
    const std::regex throughLink("/proc/(self|thread-self)/|/(cwd|root|exe)(/|$)|/(fd|map_files|ns)/");
    for (const std::string& threads : kThreadCounts) {
        SCOPED_TRACE("-j " + threads);
        // The text is in the search's own status, which the search finds
        // in proc; "-s": files proc refuses to give are many, and named as
        // failures as anywhere.
        std::vector<std::string> command = {"-f", "-qq", "-e", "trace=open,openat,openat2", "-o", log};
        for (const std::string& part : Watched({"/usr/bin/timeout", "120", TEXTSEARCH_CLI_PATH, "-s", "-j", threads,
                                                "/proc", "*.*", "textsearch-cli"}))
            command.push_back(part);
        const Outcome r = testing::RunProgram("/usr/bin/strace", command);
        EXPECT_NE(r.exitCode, 124) << "the search did not end";
        EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 2) << r.exitCode;
        EXPECT_NE(r.out.find("/comm\n"), std::string::npos) << r.out;
        std::istringstream listed(r.out);
        for (std::string path; std::getline(listed, path);) EXPECT_FALSE(std::regex_search(path, throughLink)) << path;
        const std::string calls = TempFolder::Read(log);
        for (const char* never : {"kmsg", "trace_pipe", "kcore", "pagemap"}) {
            EXPECT_EQ(calls.find('"' + std::string(never) + '"'), std::string::npos) << never;
            EXPECT_EQ(calls.find('/' + std::string(never) + '"'), std::string::npos) << never;
        }
    }
}

}  // namespace
}  // namespace textsearch
