/*
 * Starts the file system's program and polls the mount point until the kernel reports FUSE there.
 * The destructor goes by what the constructor left: program_ of -1 means there is no child to end,
 * and mounted_ chooses between unmounting and a signal.
 */
#include "fuse_mount.h"

#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "run_program.h"

extern char** environ;

namespace textsearch::testing {

namespace {

constexpr long kFuseMagic = 0x65735546;

bool IsFuse(const std::string& folder) {
    struct statfs facts;
    return statfs(folder.c_str(), &facts) == 0 && facts.f_type == kFuseMagic;
}

}  // namespace

FuseMount::FuseMount(const std::string& program, const std::vector<std::string>& arguments, std::string mountPoint)
    : mountPoint_(std::move(mountPoint)) {
    if (access("/dev/fuse", R_OK | W_OK) != 0) return;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&program_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        program_ = -1;
        return;
    }
    // At most 1000 looks, 10 ms apart: about ten seconds.
    for (int waited = 0; waited < 1000; ++waited) {
        if (IsFuse(mountPoint_)) {
            mounted_ = true;
            return;
        }
        // A program that has ended is reaped here, so its id is dropped and the destructor neither
        // signals nor waits for it.
        if (waitpid(program_, nullptr, WNOHANG) == program_) {
            program_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

FuseMount::~FuseMount() {
    if (program_ < 0) return;
    // MNT_DETACH unmounts even while files are open; where umount2 is refused, as without
    // privilege, fusermount3 is tried.
    if (mounted_ && umount2(mountPoint_.c_str(), MNT_DETACH) != 0) RunProgram("fusermount3", {"-u", mountPoint_});
    if (!mounted_) kill(program_, SIGTERM);
    waitpid(program_, nullptr, 0);
}

}  // namespace textsearch::testing
