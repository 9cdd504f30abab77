// The order in which a new list reaches the disk, seen at the system calls:
// this program defines fsync and linkat itself, so that the file calls reach
// them first; each call is recorded and then passed on to the C library's.
#include "hosts/posix/files.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Writes one new list and checks the order of the flushes and the link that the write makes. The
// two functions defined here append to the shared calls vector only while recording is set; the
// test empties the vector, sets the flag around a single createFile call and reads the entries
// afterwards. An entry holds a device and an inode rather than a path, so a file flushed under
// another name, or under none, can still be matched with the name it ends up with.
struct Call {
    enum class Kind { FlushFile, FlushDirectory, Link } kind;
    dev_t device = 0;
    ino_t inode = 0;
};

bool recording = false;
std::vector<Call> calls;

// RTLD_NEXT searches the libraries loaded after this program, so the lookup finds the C library's
// function; calling fsync or linkat by name from here would recurse into the definitions below.
template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int handle) {
    static const auto real = next<int (*)(int)>("fsync");
    struct stat status {};
    // The handle's own status tells a directory from a file. A handle that cannot be examined is
    // not recorded, but the call still goes through.
    if (recording && ::fstat(handle, &status) == 0) {
        calls.push_back(
            {S_ISDIR(status.st_mode) ? Call::Kind::FlushDirectory : Call::Kind::FlushFile,
             status.st_dev, status.st_ino});
    }
    return real(handle);
}

extern "C" int linkat(int fromDirectory, const char* from, int toDirectory, const char* to,
                      int flags) {
    static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    struct stat status {};
    // The same choice linkat makes: with AT_SYMLINK_FOLLOW a source such as /proc/self/fd/5 stands
    // for the file it leads to, without it for the symbolic link itself, whose inode would match
    // nothing.
    if (recording && ::fstatat(fromDirectory, from, &status,
                               (flags & AT_SYMLINK_FOLLOW) != 0 ? 0 : AT_SYMLINK_NOFOLLOW) == 0) {
        calls.push_back({Call::Kind::Link, status.st_dev, status.st_ino});
    }
    return real(fromDirectory, from, toDirectory, to, flags);
}

namespace {

namespace posix = hosts::posix;

class SaveOrder : public testing::TestWithParam<posix::TemporaryFile> {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "jatsi-order-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so it needs the string's writable bytes.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        directory = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
    std::string directory;
};

// The file's bytes are flushed before its name appears, and the directory,
// which holds the name, after it: never a name on the disk without its bytes.
TEST_P(SaveOrder, FlushesTheFileBeforeItsLinkAndTheDirectoryAfter) {
    const std::vector<std::uint8_t> list(200, 0x5A);
    calls.clear();
    recording = true;
    const platform::FileError error =
        posix::Files(GetParam()).createFile(directory + "/vornakip.dat", list);
    recording = false;
    ASSERT_EQ(error, 0) << std::strerror(error);
    struct stat file {};
    struct stat folder {};
    // A link shares its file's inode, so the status taken now under the final name also identifies
    // the flush made before that name existed.
    ASSERT_EQ(stat((directory + "/vornakip.dat").c_str(), &file), 0);
    ASSERT_EQ(stat(directory.c_str(), &folder), 0);
    const auto is = [](const Call& call, Call::Kind kind, const struct stat& status) {
        return call.kind == kind && call.device == status.st_dev && call.inode == status.st_ino;
    };
    std::vector<const char*> seen;
    // Calls on other files or directories are passed over, but a repeated flush of these two adds
    // an entry and so breaks the expected three.
    for (const Call& call : calls) {
        if (is(call, Call::Kind::FlushFile, file)) {
            seen.push_back("file flushed");
        } else if (is(call, Call::Kind::Link, file)) {
            seen.push_back("linked");
        } else if (is(call, Call::Kind::FlushDirectory, folder)) {
            seen.push_back("directory flushed");
        }
    }
    EXPECT_EQ(seen, (std::vector<const char*>{"file flushed", "linked", "directory flushed"}));
}

INSTANTIATE_TEST_SUITE_P(BothWays, SaveOrder,
                         testing::Values(posix::TemporaryFile::UnnamedWherePossible,
                                         posix::TemporaryFile::Named),
                         [](const testing::TestParamInfo<posix::TemporaryFile>& way) {
                             // The returned word ends the test's name, as in
                             // BothWays/SaveOrder.<test>/Named.
                             return way.param == posix::TemporaryFile::Named ? "Named" : "Unnamed";
                         });

} // namespace
