// The top-ten file's operations against a real file system: each test works
// in a fresh directory of its own under the system's temporary directory.
#include "hosts/posix/files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <sched.h>
#include <set>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace posix = hosts::posix;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* RootIgnoresModes =
    "root ignores file modes, so this means something only for an unprivileged user";

// The effective user is asked for, since the kernel's permission checks go by it and not by the
// user who started the process.
bool runningAsRoot() {
    return geteuid() == 0;
}

// Bytes that differ from their neighbours, so a shifted copy shows.
Bytes pattern(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The sum wraps at 256, and as 7 is odd the values repeat only after 256 bytes. Seed 3
        // gives 3, 10, 17 and so on. Two different seeds differ at each position, so old and new
        // contents cannot be mistaken for each other.
        bytes[i] = static_cast<std::uint8_t>(i * 7 + seed);
    }
    return bytes;
}

// The descriptor the next open would get: it moves when one is left open.
int lowestFreeDescriptor() {
    // open hands out the lowest free number, so the probe shows that number and gives it back at
    // once. Tests take it before and after the calls they check and compare the two.
    const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
    close(probe);
    return probe;
}

// Gives a test an empty directory, helpers that fill it and look into it, and the file operations
// to call. The helpers use ASSERT, which returns only from the helper itself, so tests wrap the
// calls in ASSERT_NO_FATAL_FAILURE to stop as well.
class ScratchDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "jatsi-files-XXXXXX").string();
        // mkdtemp writes the name it chose over the XXXXXX in place, which is why the string must
        // be modifiable. It makes the directory with mode 0700.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        directory = pattern;
    }

    void TearDown() override {
        // Directories a test locked up must open again to be removed.
        std::error_code ignored;
        // Goes one level deep, so a directory that a test locks must lie directly in the scratch
        // directory. Links are left out because chmod follows them and would change their target.
        // The calls that take an error code keep a failed clean-up from throwing.
        for (const auto& entry : std::filesystem::directory_iterator(directory, ignored)) {
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
                chmod(entry.path().c_str(), 0700);
            }
        }
        std::filesystem::remove_all(directory, ignored);
    }

    // An empty name gives the scratch directory itself with a slash at its end, which listing
    // relies on when called without an argument.
    std::string path(std::string_view name) const { return directory + "/" + std::string(name); }

    void makeFile(std::string_view name, const Bytes& bytes, mode_t mode = 0644) const {
        {
            // The block ends the stream's life before the chmod, so the bytes have been handed to
            // the file by the time its mode changes or a test opens it.
            std::ofstream out(path(name), std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            ASSERT_TRUE(out.good()) << name;
        }
        // The mode is set last and by chmod: a file of mode 0000 or 0444 could not be opened for
        // writing first, and the umask does not cut down what chmod sets.
        ASSERT_EQ(chmod(path(name).c_str(), mode), 0) << name;
    }
    void makeDirectory(std::string_view name, mode_t mode = 0755) const {
        // Made with an ordinary mode and then changed, because the umask takes bits away from the
        // mode given to mkdir but not from the one given to chmod.
        ASSERT_EQ(mkdir(path(name).c_str(), 0755), 0) << name;
        ASSERT_EQ(chmod(path(name).c_str(), mode), 0) << name;
    }
    void makeFifo(std::string_view name, mode_t mode = 0644) const {
        // As with directories, the exact mode comes from the chmod; a 0666 FIFO would otherwise
        // lose bits to the umask.
        ASSERT_EQ(mkfifo(path(name).c_str(), 0644), 0) << name;
        ASSERT_EQ(chmod(path(name).c_str(), mode), 0) << name;
    }
    void makeLink(std::string_view name, const std::string& target) const {
        // The target is stored as plain text and not looked up, so links to nothing and links in a
        // circle can be made. A relative target counts from the directory the link is in.
        ASSERT_EQ(symlink(target.c_str(), path(name).c_str()), 0) << name;
    }
    // A listening Unix socket's name; the socket itself may close again.
    void makeSocket(std::string_view name) const {
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(socket, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string where = path(name);
        // sun_path is a small fixed array. The size must be strictly below its length, as the copy
        // takes the terminating zero too.
        ASSERT_LT(where.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, where.c_str(), where.size() + 1);
        const int bound = bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        // Closing does not remove the name that bind made, so the socket stays in the directory.
        // It is closed before bind's result is checked, so that a failed bind leaves no descriptor
        // open.
        close(socket);
        ASSERT_EQ(bound, 0) << std::strerror(errno);
    }

    Bytes contents(std::string_view name) const {
        // A file that cannot be opened reads as empty. A test that expects an empty file should
        // therefore know by other means that the file is there.
        std::ifstream in(path(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The names in the directory, or in one of its subdirectories.
    std::set<std::string> listing(std::string_view subdirectory = {}) const {
        std::set<std::string> names;
        // This form throws when the directory is missing or cannot be read, which fails the test
        // instead of passing for an empty listing. The entries for the directory itself and its
        // parent are not among the names.
        for (const auto& entry : std::filesystem::directory_iterator(path(subdirectory))) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // Set once mkdtemp has succeeded, without a slash at the end.
    std::string directory;
    // The calls under test, as the window's game makes them.
    posix::Files files;
};

using TestFile = ScratchDirectory;
using OpenFile = ScratchDirectory;
using ReadFile = ScratchDirectory;
using WriteFile = ScratchDirectory;
using TruncateFile = ScratchDirectory;
using FileHandle = ScratchDirectory;

// Builds one of each kind of entry, with links to several of them, and compares the whole answer
// of testFile for each name: whether it is an ordinary file, the error, the kind and whether a
// link led there.
TEST_F(TestFile, TellsOrdinaryFilesFromEverythingElse) {
    ASSERT_NO_FATAL_FAILURE(makeFile("regular", pattern(200, 1)));
    ASSERT_NO_FATAL_FAILURE(makeFile("empty", {}));
    // stat needs no permission on the file itself.
    ASSERT_NO_FATAL_FAILURE(makeFile("unreadable", pattern(10, 2), 0000));
    ASSERT_NO_FATAL_FAILURE(makeDirectory("directory"));
    ASSERT_NO_FATAL_FAILURE(makeFifo("fifo"));
    ASSERT_NO_FATAL_FAILURE(makeSocket("socket"));
    ASSERT_NO_FATAL_FAILURE(makeLink("link-to-regular", "regular"));
    ASSERT_NO_FATAL_FAILURE(makeLink("link-to-directory", "directory"));
    ASSERT_NO_FATAL_FAILURE(makeLink("dangling-link", "nowhere"));
    ASSERT_NO_FATAL_FAILURE(makeLink("loop-a", "loop-b"));
    // The two links name each other, so following either never reaches a file and the lookup ends
    // in ELOOP.
    ASSERT_NO_FATAL_FAILURE(makeLink("loop-b", "loop-a"));

    ASSERT_NO_FATAL_FAILURE(makeLink("link-to-link", "link-to-regular"));
    ASSERT_NO_FATAL_FAILURE(makeLink("link-to-fifo", "fifo"));
    ASSERT_NO_FATAL_FAILURE(makeLink("link-to-null", "/dev/null"));
    ASSERT_NO_FATAL_FAILURE(makeLink("link-to-full", "/dev/full"));
    // The target treats an ordinary file as a directory. Following it gives ENOTDIR, which is
    // expected to count as missing and not as an error.
    ASSERT_NO_FATAL_FAILURE(makeLink("link-below-a-file", "regular/below"));
    ASSERT_NO_FATAL_FAILURE(makeLink("link-through-a-link", "link-to-directory/../regular"));

    using platform::FileKind;
    struct Case {
        // A std::string and not a C string, because the last case has a zero byte inside its name.
        std::string name;
        bool ordinaryFile;
        platform::FileError error;
        FileKind kind;
        bool throughLink;
    };
    // Missing with error 0 is a plain answer that nothing is there, while ELOOP and EINVAL mean
    // the question could not be answered. The last name is the path of regular, a zero byte and an
    // x. A system call would stop at the zero and find the ordinary file, so the name has to be
    // refused before it gets that far.
    const Case cases[] = {
        {path("regular"), true, 0, FileKind::Regular, false},
        {path("empty"), true, 0, FileKind::Regular, false},
        {path("unreadable"), true, 0, FileKind::Regular, false},
        {path("link-to-regular"), true, 0, FileKind::Regular, true},
        {path("link-to-link"), true, 0, FileKind::Regular, true},
        // ".." after a link leads to the parent of where the link led.
        {path("link-through-a-link"), true, 0, FileKind::Regular, true},
        {path("missing"), false, 0, FileKind::Missing, false},
        {path("regular/below"), false, 0, FileKind::Missing, false}, // ENOTDIR
        {path("directory"), false, 0, FileKind::Directory, false},
        {path("directory/"), false, 0, FileKind::Directory, false},
        {path("link-to-directory"), false, 0, FileKind::Directory, true},
        {path("fifo"), false, 0, FileKind::Fifo, false},
        {path("link-to-fifo"), false, 0, FileKind::Fifo, true},
        {path("socket"), false, 0, FileKind::Socket, false},
        {"/dev/null", false, 0, FileKind::Device, false},
        {path("link-to-null"), false, 0, FileKind::Device, true},
        {path("link-to-full"), false, 0, FileKind::Device, true},
        {path("dangling-link"), false, 0, FileKind::Missing, true},
        {path("link-below-a-file"), false, 0, FileKind::Missing, true},
        {path("loop-a"), false, ELOOP, FileKind::Missing, false},
        {"", false, 0, FileKind::Missing, false},
        {path("regular") + std::string("\0x", 2), false, EINVAL, FileKind::Missing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::FilePresence presence = files.testFile(c.name);
        EXPECT_EQ(presence.ordinaryFile, c.ordinaryFile);
        EXPECT_EQ(presence.error, c.error) << std::strerror(presence.error);
        EXPECT_EQ(presence.kind, c.kind);
        EXPECT_EQ(presence.throughLink, c.throughLink);
    }
}

TEST_F(TestFile, ReportsAFileItCannotReach) {
    if (runningAsRoot()) {
        GTEST_SKIP() << RootIgnoresModes;
    }
    ASSERT_NO_FATAL_FAILURE(makeDirectory("locked"));
    ASSERT_NO_FATAL_FAILURE(makeFile("locked/file", pattern(200, 1)));
    // Locked only after the file is in it, since nothing could be created there afterwards.
    // TearDown unlocks it again.
    ASSERT_EQ(chmod(path("locked").c_str(), 0000), 0);
    const platform::FilePresence presence = files.testFile(path("locked/file"));
    EXPECT_FALSE(presence.ordinaryFile);
    // Without search permission on the directory nobody can say whether the file exists, so the
    // answer must be an error and not Missing with error 0.
    EXPECT_EQ(presence.error, EACCES) << std::strerror(presence.error);
}

// Opens and closes the file without writing, once by its name and once through a link, and expects
// the same 300 bytes after both.
TEST_F(OpenFile, NeverTruncatesAnExistingFile) {
    const Bytes original = pattern(300, 3);
    ASSERT_NO_FATAL_FAILURE(makeFile("data", original));
    ASSERT_NO_FATAL_FAILURE(makeLink("link-to-data", "data"));
    for (const char* name : {"data", "link-to-data"}) {
        SCOPED_TRACE(name);
        const platform::OpenedFile opened = files.openFile(path(name));
        ASSERT_GE(opened.handle, 0) << std::strerror(opened.error);
        EXPECT_EQ(files.closeFile(opened.handle), 0);
        EXPECT_EQ(contents("data"), original);
    }
    // The link must still be a link, not an ordinary file put in its place.
    EXPECT_TRUE(std::filesystem::is_symlink(path("link-to-data")));
}

TEST_F(OpenFile, HandsOutABlockingReadWriteDescriptorClosedOnExec) {
    ASSERT_NO_FATAL_FAILURE(makeFile("existing", pattern(20, 4)));
    ASSERT_NO_FATAL_FAILURE(makeLink("link-to-existing", "existing"));
    for (const char* name : {"existing", "link-to-existing"}) {
        SCOPED_TRACE(name);
        const platform::OpenedFile opened = files.openFile(path(name));
        ASSERT_GE(opened.handle, 0) << std::strerror(opened.error);
        EXPECT_TRUE(opened.writable);
        const int status = fcntl(opened.handle, F_GETFL);
        // The access mode is a small number and not a set of separate bits, so it is masked out
        // and compared as a whole.
        EXPECT_EQ(status & O_ACCMODE, O_RDWR);
        EXPECT_EQ(status & O_NONBLOCK, 0) << "the open's O_NONBLOCK stays behind";
        // The close-on-exec flag belongs to the descriptor and not to the open file, so it is
        // asked for with F_GETFD where the two flags above came from F_GETFL.
        EXPECT_NE(fcntl(opened.handle, F_GETFD) & FD_CLOEXEC, 0);
        EXPECT_EQ(files.closeFile(opened.handle), 0);
    }
}

// A FIFO would make a plain open wait for its other end. Should an open wait
// all the same, the test opens that other end itself to get it back, after
// granting itself the access that takes.
platform::OpenedFile openWithoutWaiting(const std::string& name) {
    // The async policy forces a thread of its own. A deferred call would not start until get, and
    // wait_for would then report deferred instead of a timeout. Capturing the name by reference is
    // allowed because both ways out of the function collect the result first.
    auto opening =
        std::async(std::launch::async, [&name] { return posix::Files().openFile(name); });
    if (opening.wait_for(5s) == std::future_status::timeout) {
        ADD_FAILURE() << "the open waits";
        chmod(name.c_str(), 0666);
        // On Linux, opening a FIFO for reading and writing does not wait and counts as both ends,
        // so it frees an open waiting for either. This needs both permissions, which the read-only
        // and write-only FIFOs lack until the chmod.
        const int otherEnd = open(name.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        // The result is collected before the other end is closed, so the waiting open still finds
        // a partner when it wakes.
        const platform::OpenedFile opened = opening.get();
        close(otherEnd);
        return opened;
    }
    return opening.get();
}

// Tries names that lead to something other than an ordinary file, or to nothing, and expects for
// each the right error, no handle and no descriptor left behind. The listing taken at the start
// shows whether an open created anything, such as the target of the dangling link.
TEST_F(OpenFile, RefusesAnythingButAnExistingRegularFileAndCreatesNothing) {
    ASSERT_NO_FATAL_FAILURE(makeDirectory("directory"));
    ASSERT_NO_FATAL_FAILURE(makeLink("link-to-directory", "directory"));
    // Without root, the read-only and write-only FIFOs take the fall-backs,
    // whose plain opens would wait for a writer or a reader.
    ASSERT_NO_FATAL_FAILURE(makeFifo("fifo", 0666));
    ASSERT_NO_FATAL_FAILURE(makeFifo("read-only-fifo", 0444));
    ASSERT_NO_FATAL_FAILURE(makeFifo("write-only-fifo", 0222));
    ASSERT_NO_FATAL_FAILURE(makeSocket("socket"));
    ASSERT_NO_FATAL_FAILURE(makeLink("dangling-link", "target"));
    const std::set<std::string> before = listing();
    const int descriptorBefore = lowestFreeDescriptor();

    struct Case {
        std::string name;
        platform::FileError error;
    };
    // Directories answer EISDIR, and FIFOs, sockets and devices ENXIO. The system would open
    // /dev/null without complaint, so its refusal has to come from a check of the file's type.
    const Case cases[] = {
        {path("directory"), EISDIR},
        {path("link-to-directory"), EISDIR},
        {path("fifo"), ENXIO},
        {path("read-only-fifo"), ENXIO},
        {path("write-only-fifo"), ENXIO},
        {path("socket"), ENXIO},
        {"/dev/null", ENXIO},
        {path("missing"), ENOENT},
        {path("dangling-link"), ENOENT},
        {path("no-such-directory/file"), ENOENT},
        {"", ENOENT},
        {path("file") + std::string("\0x", 2), EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::OpenedFile opened = openWithoutWaiting(c.name);
        EXPECT_EQ(opened.handle, -1);
        EXPECT_EQ(opened.error, c.error) << std::strerror(opened.error);
        // Compared after each name, so that a leak is reported with the case that caused it.
        EXPECT_EQ(lowestFreeDescriptor(), descriptorBefore) << "a descriptor was left open";
    }
    EXPECT_EQ(listing(), before) << "something was created";
    EXPECT_TRUE(std::filesystem::is_directory(path("directory")));
}

// With mode 0444 or 0222 an open for reading and writing is refused, so the handle must come with
// one kind of access and say which in readable and writable. The test then uses each handle both
// ways to see that the flags tell the truth.
TEST_F(OpenFile, FallsBackToTheAccessTheFileGrants) {
    if (runningAsRoot()) {
        GTEST_SKIP() << RootIgnoresModes;
    }
    const Bytes original = pattern(200, 5);
    const Bytes update = pattern(200, 6);
    ASSERT_NO_FATAL_FAILURE(makeFile("read-only", original, 0444));
    ASSERT_NO_FATAL_FAILURE(makeFile("write-only", original, 0222));

    const platform::OpenedFile readOnly = files.openFile(path("read-only"));
    ASSERT_GE(readOnly.handle, 0) << std::strerror(readOnly.error);
    EXPECT_FALSE(readOnly.writable);
    EXPECT_TRUE(readOnly.readable);
    // The size of the buffer is the number of bytes asked for, so it must be made 200 long before
    // the read.
    Bytes read(200);
    const platform::FileTransfer readBack = files.readFile(readOnly.handle, 0, read);
    EXPECT_EQ(readBack.bytes, 200U);
    EXPECT_EQ(read, original);
    const platform::FileTransfer refused = files.writeFile(readOnly.handle, 0, update);
    EXPECT_EQ(refused.bytes, 0U);
    // The file was opened, so the refusal comes from the descriptor's access mode and is EBADF,
    // not EACCES.
    EXPECT_EQ(refused.error, EBADF) << std::strerror(refused.error);
    // Just a failure is asked for, because systems may answer EINVAL as well as EBADF when a
    // descriptor is not open for writing.
    EXPECT_NE(files.truncateFile(readOnly.handle, 0), 0);
    EXPECT_EQ(files.closeFile(readOnly.handle), 0);
    EXPECT_EQ(contents("read-only"), original);

    const platform::OpenedFile writeOnly = files.openFile(path("write-only"));
    ASSERT_GE(writeOnly.handle, 0) << std::strerror(writeOnly.error);
    EXPECT_TRUE(writeOnly.writable);
    EXPECT_FALSE(writeOnly.readable) << "the game must know it cannot read the list";
    const platform::FileTransfer written = files.writeFile(writeOnly.handle, 0, update);
    EXPECT_EQ(written.bytes, 200U);
    EXPECT_EQ(written.error, 0);
    EXPECT_EQ(files.readFile(writeOnly.handle, 0, read).error, EBADF);
    EXPECT_EQ(files.closeFile(writeOnly.handle), 0);
    // The owner has no read permission under 0222 either, so contents would come back empty
    // without this.
    ASSERT_EQ(chmod(path("write-only").c_str(), 0644), 0);
    EXPECT_EQ(contents("write-only"), update);
}

// With mode 0000 neither full access nor a fall-back to reading or writing can succeed. The error
// must be that of the refused access, and the attempts must leave no descriptor open.
TEST_F(OpenFile, FailsWhereNoAccessIsGranted) {
    if (runningAsRoot()) {
        GTEST_SKIP() << RootIgnoresModes;
    }
    ASSERT_NO_FATAL_FAILURE(makeFile("no-access", pattern(200, 7), 0000));
    const int descriptorBefore = lowestFreeDescriptor();
    const platform::OpenedFile opened = files.openFile(path("no-access"));
    EXPECT_EQ(opened.handle, -1);
    EXPECT_EQ(opened.error, EACCES) << std::strerror(opened.error);
    EXPECT_EQ(lowestFreeDescriptor(), descriptorBefore);
}

TEST_F(ReadFile, ReadsAtOffsetsUpToTheEnd) {
    const Bytes stored = pattern(300, 8);
    ASSERT_NO_FATAL_FAILURE(makeFile("data", stored));
    const platform::OpenedFile opened = files.openFile(path("data"));
    ASSERT_GE(opened.handle, 0) << std::strerror(opened.error);
    struct Case {
        // Where to read, how many bytes to ask for, and how many of them the 300-byte file can
        // give.
        std::uint64_t offset;
        std::size_t asked;
        std::size_t moved;
    };
    // Out of order, so that a read relying on the file position shows.
    const Case cases[] = {
        {180, 20, 20}, {0, 12, 12}, {12, 8, 8}, {290, 20, 10}, {300, 20, 0}, {1000, 20, 0},
    };
    // Asking for 20 bytes at 290 gives the 10 that are left. At 300 and at 1000 there are none,
    // and reaching the end is a transfer of 0 bytes with error 0, not a failure.
    for (const Case& c : cases) {
        SCOPED_TRACE("offset " + std::to_string(c.offset));
        // The filler makes the comparison fail if the transfer counts bytes that it did not put
        // into the buffer.
        Bytes into(c.asked, 0xEE);
        const platform::FileTransfer transfer = files.readFile(opened.handle, c.offset, into);
        EXPECT_EQ(transfer.error, 0) << std::strerror(transfer.error);
        ASSERT_EQ(transfer.bytes, c.moved);
        const auto from = stored.begin() + static_cast<std::ptrdiff_t>(c.offset);
        EXPECT_TRUE(std::equal(from, from + static_cast<std::ptrdiff_t>(c.moved), into.begin()));
    }
    EXPECT_EQ(files.closeFile(opened.handle), 0);
}

// Writes 200 bytes over the start of a 300-byte file and then 20 bytes over the last part of
// those. Bytes 200 to 299 must come through both writes unchanged.
TEST_F(WriteFile, OverwritesInPlaceAndKeepsWhatFollows) {
    const Bytes original = pattern(300, 9);
    ASSERT_NO_FATAL_FAILURE(makeFile("data", original));
    const platform::OpenedFile opened = files.openFile(path("data"));
    ASSERT_GE(opened.handle, 0) << std::strerror(opened.error);

    const Bytes list = pattern(200, 10);
    const platform::FileTransfer whole = files.writeFile(opened.handle, 0, list);
    EXPECT_EQ(whole.bytes, 200U);
    EXPECT_EQ(whole.error, 0);
    const Bytes record = pattern(20, 11);
    // The 200 bytes hold ten pieces of 20, and the last of them starts at 180. The first write
    // left the file position elsewhere, so the given offset has to decide where this goes.
    const platform::FileTransfer last = files.writeFile(opened.handle, 180, record);
    EXPECT_EQ(last.bytes, 20U);
    EXPECT_EQ(files.flushFile(opened.handle), 0);
    EXPECT_EQ(files.closeFile(opened.handle), 0);

    Bytes expected = original;
    std::copy(list.begin(), list.end(), expected.begin());
    // Copied in the order of the writes, because the two overlap at 180 to 199 and the later one
    // wins.
    std::copy(record.begin(), record.end(), expected.begin() + 180);
    EXPECT_EQ(contents("data"), expected);
}

// A file size limit cuts a write short the way a filling disk does.
TEST_F(WriteFile, ReportsAShortWriteAndThenTheFailure) {
    ASSERT_NO_FATAL_FAILURE(makeFile("data", {}));
    const platform::OpenedFile opened = files.openFile(path("data"));
    ASSERT_GE(opened.handle, 0) << std::strerror(opened.error);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // The soft limit cannot be set above the hard one, so with a hard limit below 250 the numbers
    // expected here could not come about.
    if (previous.rlim_max != RLIM_INFINITY && previous.rlim_max < 250) {
        GTEST_SKIP() << "the file size limit is below 250 bytes already";
    }
    const Bytes bytes = pattern(200, 12);
    // Nothing is printed while the limit holds: the test's output may be a file.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // Only the soft limit is lowered. The hard limit stays, so an unprivileged process can raise
    // the soft one again afterwards.
    limited.rlim_cur = 250;
    const bool isLimited = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    // From 100 up to the limit of 250 there is room for 150 of the 200 bytes. The next write
    // starts at the limit itself, has room for none, and so reports the error.
    const platform::FileTransfer cut = files.writeFile(opened.handle, 100, bytes);
    const platform::FileTransfer refused = files.writeFile(opened.handle, 250, bytes);
    // Limit and signal handling belong to the whole test program, so both are put back before
    // anything is checked. A failed assertion in between would return early and leave later tests
    // running under them.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    ASSERT_TRUE(isLimited);

    EXPECT_EQ(cut.bytes, 150U);
    EXPECT_EQ(cut.error, 0) << "a short write is no failure by itself";
    EXPECT_EQ(refused.bytes, 0U);
    EXPECT_EQ(refused.error, EFBIG) << std::strerror(refused.error);
    EXPECT_EQ(files.closeFile(opened.handle), 0);
    // The size is 250 although 150 bytes were written: the first 100 were skipped and read as
    // zeros.
    EXPECT_EQ(std::filesystem::file_size(path("data")), 250U);
}

TEST_F(TruncateFile, CutsTheFileBackKeepingItsStart) {
    const Bytes original = pattern(300, 13);
    ASSERT_NO_FATAL_FAILURE(makeFile("data", original));
    const platform::OpenedFile opened = files.openFile(path("data"));
    ASSERT_GE(opened.handle, 0) << std::strerror(opened.error);
    EXPECT_EQ(files.truncateFile(opened.handle, 200), 0);
    // Read through a second open while the handle is still in use, so the shorter length must show
    // without waiting for the close.
    EXPECT_EQ(contents("data"), Bytes(original.begin(), original.begin() + 200));
    EXPECT_EQ(files.truncateFile(opened.handle, 0), 0);
    EXPECT_EQ(files.closeFile(opened.handle), 0);
    EXPECT_TRUE(contents("data").empty());
}

TEST_F(FileHandle, OperationsFailOnHandlesNotOpenAndOffsetsOutOfRange) {
    ASSERT_NO_FATAL_FAILURE(makeFile("data", {}));
    const platform::OpenedFile opened = files.openFile(path("data"));
    ASSERT_GE(opened.handle, 0) << std::strerror(opened.error);
    Bytes buffer(20, 0xAB);
    // Past what the system's signed offsets can hold: refused, not wrapped
    // round to a negative offset.
    constexpr std::uint64_t Huge = std::uint64_t{1} << 63;
    EXPECT_EQ(files.readFile(opened.handle, Huge, buffer).error, EINVAL);
    EXPECT_EQ(files.writeFile(opened.handle, Huge, buffer).error, EINVAL);
    EXPECT_EQ(files.truncateFile(opened.handle, Huge), EINVAL);
    // An offset that had wrapped or been cut could have lengthened the file, so its size is
    // checked as well as the errors.
    EXPECT_EQ(std::filesystem::file_size(path("data")), 0U);

    // The number now belongs to no file, but the next open would hand it out again. Nothing may
    // open a file between the close and the end of the loop, or the operations would reach that
    // file.
    const int closed = opened.handle;
    ASSERT_EQ(files.closeFile(closed), 0);
    for (const int handle : {closed, -1}) {
        SCOPED_TRACE("handle " + std::to_string(handle));
        EXPECT_EQ(files.readFile(handle, 0, buffer).error, EBADF);
        EXPECT_EQ(files.writeFile(handle, 0, buffer).error, EBADF);
        EXPECT_EQ(files.truncateFile(handle, 0), EBADF);
        EXPECT_EQ(files.flushFile(handle), EBADF);
        // With a wait of 0 this checks that a bad handle is reported as such and not taken for a
        // lock that somebody else holds.
        EXPECT_EQ(posix::lockWithin(handle, 0), EBADF);
        EXPECT_EQ(files.closeFile(handle), EBADF);
    }
}

// Runs work in a forked child, which reports its numbers back through a pipe
// and leaves with _exit, so nothing of the test program runs twice. The
// first number says whether the child could set itself up (0) or why not.
struct ChildRun {
    // Stays 0 when the pipe or the fork failed, which reads like a good exit. Callers must
    // therefore also check that reported is not empty before they use its numbers.
    int waitStatus = 0;
    std::vector<int> reported;
};

// Used where a test changes limits, mounts or signal handling that the test program itself must
// keep. Expectations that fail inside work are not seen by the parent, so work has to return what
// it found as numbers and leave the checking to the caller.
ChildRun runInChild(const std::function<std::vector<int>()>& work) {
    std::array<int, 2> report{};
    if (pipe2(report.data(), O_CLOEXEC) != 0) {
        ADD_FAILURE() << std::strerror(errno);
        return {};
    }
    const pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << std::strerror(errno);
        close(report[0]);
        close(report[1]);
        return {};
    }
    if (child == 0) {
        close(report[0]);
        const std::vector<int> numbers = work();
        const auto size = static_cast<ssize_t>(numbers.size() * sizeof(int));
        // _exit skips the exit handlers and the output buffers copied from the parent, which would
        // otherwise be run or printed a second time. Status 0 means that the numbers went out in
        // full, not that they are good ones.
        _exit(write(report[1], numbers.data(), static_cast<std::size_t>(size)) == size ? 0 : 1);
    }
    // The parent's copy of the writing end must go first. While it is open the pipe has no end,
    // and the loop below would wait for ever.
    close(report[1]);
    ChildRun run;
    int number = 0;
    // Reads one number at a time until the child's end closes. This comes before waitpid, so a
    // child with much to report cannot get stuck on a full pipe while the parent waits for it.
    while (read(report[0], &number, sizeof number) == sizeof number) {
        run.reported.push_back(number);
    }
    close(report[0]);
    // Collects the child so that it does not stay behind as a zombie, and fills in how it ended.
    EXPECT_EQ(waitpid(child, &run.waitStatus, 0), child) << std::strerror(errno);
    return run;
}

std::string howItEnded(int waitStatus) {
    // The signal number and the exit status share one word, and each has a meaning only for its
    // own kind of ending, so the kind is asked first.
    if (WIFSIGNALED(waitStatus)) {
        return std::string("killed by ") + strsignal(WTERMSIG(waitStatus));
    }
    return "exit status " + std::to_string(WEXITSTATUS(waitStatus));
}

bool endedWell(int waitStatus) {
    return WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0;
}

// Sets the file size limit of the (child) process; errno when refused.
int limitFileSize(rlim_t bytes) {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) {
        return errno;
    }
    limit.rlim_cur = bytes;
    return setrlimit(RLIMIT_FSIZE, &limit) == 0 ? 0 : errno;
}

using LinkRule = ScratchDirectory;
// Creations killed part-way: each run makes the list in a directory of its
// own, in a child process that is killed at a moment of the run's choosing.
class CreateFile : public ScratchDirectory {
protected:
    // How long a kill may come after the start: twice what one creation of
    // the list takes here, and at least 300 us.
    std::chrono::microseconds killSpan(const Bytes& list, posix::TemporaryFile way) {
        const auto start = std::chrono::steady_clock::now();
        // Makes one real file by the same way that will be tested, as the two ways can take
        // different times. The clock spans the whole call.
        EXPECT_EQ(posix::Files(way).createFile(path("timing.dat"), list), 0);
        const auto once = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
        // The timing file must go, so that a later measurement in the same directory would not
        // meet a name in use.
        EXPECT_EQ(unlink(path("timing.dat").c_str()), 0);
        // A creation of 100 us gives 300 us, as twice 100 is below the least span, and one of 1000
        // us gives 2000 us.
        return std::max(2 * once, std::chrono::microseconds(300));
    }

    // Makes the list as name in a child process, killed `after` it started;
    // *finished tells whether it ended before the kill (having succeeded).
    void createKilledAfter(const std::string& name, const Bytes& list, posix::TemporaryFile way,
                           std::chrono::microseconds after, bool* finished) {
        // The child writes one byte into this pipe when it is about to begin, so the delay counts
        // from there and not from the fork, whose own time varies.
        std::array<int, 2> started{};
        ASSERT_EQ(pipe2(started.data(), O_CLOEXEC), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0) << std::strerror(errno);
        if (child == 0) {
            const char go = 'g';
            // The creation runs only after the byte has been written, and the child leaves with 0
            // only if both succeeded. _exit keeps it from going on with the parent's tests.
            _exit(write(started[1], &go, 1) == 1 && posix::Files(way).createFile(name, list) == 0
                      ? 0
                      : 1);
        }
        // With this copy closed, the read below ends with 0 bytes if the child dies before it has
        // written, instead of waiting for ever.
        close(started[1]);
        char go = 0;
        const ssize_t heard = read(started[0], &go, 1);
        close(started[0]);
        std::this_thread::sleep_for(after);
        // SIGKILL cannot be caught, so the child gets no chance to tidy up. If it has ended
        // already, its process id still belongs to it until waitpid collects it, and the signal
        // hits nobody else.
        kill(child, SIGKILL);
        int waitStatus = 0;
        ASSERT_EQ(waitpid(child, &waitStatus, 0), child);
        // Checked after the child has been collected, so that a failure here leaves no process
        // behind.
        ASSERT_EQ(heard, 1);
        *finished = WIFEXITED(waitStatus);
        if (*finished) {
            // A child that ended by itself must have made the file; otherwise a failed creation
            // would look like an early kill that left nothing.
            EXPECT_EQ(WEXITSTATUS(waitStatus), 0) << "the creation failed";
        }
    }
};
using LockFile = ScratchDirectory;

// Stands for another user. It is used where the tests run as root, so it just has to differ from
// 0.
constexpr uid_t NobodyId = 65534;

TEST_F(LinkRule, RefusesALinkAnotherUserPlanted) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << "only root can make a link that belongs to another user";
    }
    // The scratch directory is the test's own (mode 0700, not sticky), so the
    // kernel's fs.protected_symlinks, which guards only sticky world-writable
    // directories, is not what refuses these links.
    const Bytes victim = pattern(300, 20);
    ASSERT_NO_FATAL_FAILURE(makeFile("victim", victim));
    ASSERT_NO_FATAL_FAILURE(makeLink("planted", path("victim")));
    ASSERT_NO_FATAL_FAILURE(makeLink("planted-dangling", path("nowhere")));
    for (const char* name : {"planted", "planted-dangling"}) {
        // lchown changes the owner of the link itself. chown would follow it, change the victim's
        // owner and leave the link with the test's user.
        ASSERT_EQ(lchown(path(name).c_str(), NobodyId, NobodyId), 0) << std::strerror(errno);
    }
    const std::set<std::string> before = listing();
    const int descriptorBefore = lowestFreeDescriptor();

    for (const char* name : {"planted", "planted-dangling"}) {
        SCOPED_TRACE(name);
        const platform::FilePresence presence = files.testFile(path(name));
        EXPECT_FALSE(presence.ordinaryFile);
        // The refusal is EPERM also for the link to nothing, so the owner is what decides and not
        // whether there is a target.
        EXPECT_EQ(presence.error, EPERM) << std::strerror(presence.error);
        const platform::OpenedFile opened = files.openFile(path(name));
        EXPECT_EQ(opened.handle, -1);
        EXPECT_EQ(opened.error, EPERM) << std::strerror(opened.error);
        const platform::FileError created = files.createFile(path(name), pattern(200, 21));
        // Creating fails for a simpler reason: the name is taken, whoever the link in its place
        // belongs to.
        EXPECT_EQ(created, EEXIST) << std::strerror(created);
    }
    EXPECT_EQ(contents("victim"), victim);
    EXPECT_EQ(listing(), before) << "the dangling link's target was made";
    EXPECT_EQ(lowestFreeDescriptor(), descriptorBefore) << "a descriptor was left open";
}

// The counterpart of the refusals: a link owned by the user running the test is followed for
// testing, reading and writing, and the bytes end up in the file it points to.
TEST_F(LinkRule, FollowsThePlayersOwnLinkToAListElsewhere) {
    ASSERT_NO_FATAL_FAILURE(makeDirectory("elsewhere"));
    Bytes stored = pattern(200, 22);
    ASSERT_NO_FATAL_FAILURE(makeFile("elsewhere/list", stored));
    struct Case {
        const char* name;
        std::string target;
    };
    // The relative target counts from the link's directory, which is not
    // the test's working directory.
    const Case cases[] = {
        {"relative", "elsewhere/list"},
        {"absolute", path("elsewhere/list")},
    };
    // Each round writes bytes of another seed, and stored keeps the latest. The second link must
    // therefore read what was written through the first, and a write that went nowhere would show.
    std::uint8_t seed = 23;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(makeLink(c.name, c.target));
        const platform::FilePresence presence = files.testFile(path(c.name));
        EXPECT_TRUE(presence.ordinaryFile);
        EXPECT_EQ(presence.error, 0) << std::strerror(presence.error);

        const platform::OpenedFile opened = files.openFile(path(c.name));
        ASSERT_GE(opened.handle, 0) << std::strerror(opened.error);
        EXPECT_TRUE(opened.writable);
        Bytes read(200);
        EXPECT_EQ(files.readFile(opened.handle, 0, read).bytes, 200U);
        EXPECT_EQ(read, stored);
        stored = pattern(200, seed++);
        EXPECT_EQ(files.writeFile(opened.handle, 0, stored).bytes, 200U);
        EXPECT_EQ(files.closeFile(opened.handle), 0);
        EXPECT_EQ(contents("elsewhere/list"), stored);
        // The write must go through the link and not replace it with an ordinary file.
        EXPECT_TRUE(std::filesystem::is_symlink(path(c.name)));
    }
}

// The player's own links are followed 40 in one walk, as the kernel follows
// them in one name, counted over the whole walk: the links on the way to the
// list's directory count with those to the list itself.
TEST_F(LinkRule, FollowsFortyOwnLinksInOneWalkAndNoMore) {
    ASSERT_NO_FATAL_FAILURE(makeDirectory("elsewhere"));
    const Bytes stored = pattern(200, 26);
    ASSERT_NO_FATAL_FAILURE(makeFile("elsewhere/list", stored));
    // count links named prefix1 ... prefixN, each to the one before it, the
    // first to target; the last one's name.
    const auto chain = [&](const std::string& prefix, int count, const std::string& target) {
        // With the prefix elsewhere/f0- and a count of 40, f0-1 leads to list, f0-2 to f0-1 and so
        // on, and elsewhere/f0-40 is returned. A count of 0 would return the target itself.
        std::string previous = target;
        for (int link = 1; link <= count; ++link) {
            const std::string name = prefix + std::to_string(link);
            // Only the last part of the previous name is used, because a relative target counts
            // from the link's own directory. For a name without a slash, rfind gives npos, which
            // plus 1 wraps to 0 and keeps the whole name.
            makeLink(name, previous.substr(previous.rfind('/') + 1));
            previous = name;
        }
        return previous;
    };
    struct Case {
        const char* what;
        int directoryLinks; // on the way to elsewhere/
        int fileLinks;      // in elsewhere/, to the list
        platform::FileError error;
    };
    // The mixed pairs tell one count for the walk from a count for each part: 20 and 20 make 40
    // and pass, while 20 and 21 make 41 and fail although neither part is near the limit alone.
    const Case cases[] = {
        {"40 to the list", 0, 40, 0},
        {"41 to the list", 0, 41, ELOOP},
        {"20 to its directory, 20 to the list", 20, 20, 0},
        {"20 to its directory, 21 to the list", 20, 21, ELOOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's index keeps the link names of the cases apart, since they all share one
        // scratch directory.
        const std::string tag = std::to_string(&c - cases) + "-";
        const std::string file = chain("elsewhere/f" + tag, c.fileLinks, "list");
        std::string name = path(file);
        if (c.directoryLinks > 0) {
            const std::string toDirectory = chain("d" + tag, c.directoryLinks, "elsewhere");
            // Puts the chain to the directory in place of the directory's own name. In the third
            // case d2-20 and /f2-20 make d2-20/f2-20, which takes 20 links to reach elsewhere and
            // 20 more to reach the list.
            name = path(toDirectory) + file.substr(file.find('/'));
        }
        const platform::FilePresence presence = files.testFile(name);
        EXPECT_EQ(presence.ordinaryFile, c.error == 0);
        EXPECT_EQ(presence.error, c.error) << std::strerror(presence.error);
        const platform::OpenedFile opened = files.openFile(name);
        EXPECT_EQ(opened.error, c.error) << std::strerror(opened.error);
        // In the failing cases there is no handle to read from or close.
        if (opened.handle >= 0) {
            Bytes read(200);
            EXPECT_EQ(files.readFile(opened.handle, 0, read).bytes, 200U);
            EXPECT_EQ(read, stored);
            EXPECT_EQ(files.closeFile(opened.handle), 0);
        }
    }
}

// Where the player's own link leads through a link of another user's, at
// the end of its target or on its way, nothing is reached: each link is
// checked before the walk goes through it.
TEST_F(LinkRule, RefusesAnotherUsersLinkAnywhereOnTheWay) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << "only root can make a link that belongs to another user";
    }
    const Bytes victim = pattern(300, 24);
    ASSERT_NO_FATAL_FAILURE(makeDirectory("elsewhere"));
    ASSERT_NO_FATAL_FAILURE(makeFile("elsewhere/victim", victim));
    ASSERT_NO_FATAL_FAILURE(makeLink("planted", path("elsewhere/victim")));
    ASSERT_NO_FATAL_FAILURE(makeLink("planted-directory", "elsewhere"));
    for (const char* name : {"planted", "planted-directory"}) {
        ASSERT_EQ(lchown(path(name).c_str(), NobodyId, NobodyId), 0) << std::strerror(errno);
    }
    // The names tested are links of the test's own user, and the other user's link comes later in
    // the walk: as the direct target, after one more link, or as a directory on the way, by a
    // relative and by an absolute path. A check of the first link alone would let them through.
    const char* const chains[] = {"to-planted", "own-then-planted", "through-planted-directory",
                                  "absolute-through-planted-directory"};
    // Made after the change of owner and left alone by it, so these links stay with the user
    // running the test.
    ASSERT_NO_FATAL_FAILURE(makeLink("to-planted", "planted"));
    ASSERT_NO_FATAL_FAILURE(makeLink("own-then-planted", "to-planted"));
    ASSERT_NO_FATAL_FAILURE(makeLink("through-planted-directory", "planted-directory/victim"));
    ASSERT_NO_FATAL_FAILURE(
        makeLink("absolute-through-planted-directory", path("planted-directory/victim")));
    const int descriptorBefore = lowestFreeDescriptor();
    for (const char* name : chains) {
        SCOPED_TRACE(name);
        const platform::FilePresence presence = files.testFile(path(name));
        EXPECT_FALSE(presence.ordinaryFile);
        EXPECT_EQ(presence.error, EPERM) << std::strerror(presence.error);
        const platform::OpenedFile opened = files.openFile(path(name));
        EXPECT_EQ(opened.handle, -1);
        // The victim itself is an ordinary file that root may open, so the refusal can come only
        // from the links on the way.
        EXPECT_EQ(opened.error, EPERM) << std::strerror(opened.error);
    }
    // The name's own directory part goes by the same rule.
    const platform::FileError created =
        files.createFile(path("planted-directory/vornakip.dat"), pattern(200, 25));
    EXPECT_EQ(created, EPERM) << std::strerror(created);
    // The planted directory link leads here, so a creation that followed it would have left a
    // second name.
    EXPECT_EQ(listing("elsewhere"), std::set<std::string>{"victim"});
    EXPECT_EQ(contents("elsewhere/victim"), victim);
    EXPECT_EQ(lowestFreeDescriptor(), descriptorBefore) << "a descriptor was left open";
}

// Creates the list once by a full path and once by a bare name, and checks names, contents, type
// and mode of both. The listings also show that no temporary file stays behind.
TEST_F(CreateFile, MakesExactlyTheBytesUnderTheUmaskAndNothingElse) {
    const Bytes list = pattern(200, 30);
    ASSERT_NO_FATAL_FAILURE(makeDirectory("bare"));
    // The game passes a bare name, which goes to the working directory.
    const int workingDirectory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Holding the directory open lets fchdir return to it even if its path could not be used
    // again.
    ASSERT_GE(workingDirectory, 0);
    // Of 0666, a umask of 027 takes away the group's write bit and everything for others, which
    // leaves 0640. Setting it here keeps the result independent of the umask the tests were
    // started with.
    const mode_t previousMask = umask(027);
    const platform::FileError withPath = files.createFile(path("vornakip.dat"), list);
    const bool moved = chdir(path("bare").c_str()) == 0;
    // When the change of directory failed, nothing is created, as the file would land in the
    // directory the tests were started from. errno then stands in for the result and fails the
    // check below.
    const platform::FileError bare = moved ? files.createFile("vornakip.dat", list) : errno;
    // The umask and the working directory belong to the whole process, so both are put back before
    // the results are checked.
    umask(previousMask);
    ASSERT_EQ(fchdir(workingDirectory), 0);
    close(workingDirectory);

    EXPECT_EQ(withPath, 0) << std::strerror(withPath);
    EXPECT_EQ(bare, 0) << std::strerror(bare);
    EXPECT_EQ(listing(), (std::set<std::string>{"bare", "vornakip.dat"}));
    EXPECT_EQ(listing("bare"), (std::set<std::string>{"vornakip.dat"}));
    for (const char* name : {"vornakip.dat", "bare/vornakip.dat"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(contents(name), list);
        struct stat status {};
        // lstat does not follow links, so a link to the right bytes would not pass for the file.
        ASSERT_EQ(lstat(path(name).c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        // The wider mask takes in the set-id and sticky bits, which must be clear too.
        EXPECT_EQ(status.st_mode & 07777, 0640U) << "0666 less the umask";
    }
}

TEST_F(CreateFile, FailsWithoutLeavingAnythingAndChangesNothingInUse) {
    const Bytes original = pattern(300, 31);
    ASSERT_NO_FATAL_FAILURE(makeFile("file", original));
    ASSERT_NO_FATAL_FAILURE(makeDirectory("directory"));
    ASSERT_NO_FATAL_FAILURE(makeLink("dangling-link", "nowhere"));
    struct Case {
        std::string name;
        platform::FileError error;
    };
    std::vector<Case> cases = {
        {"file", EEXIST},
        {"directory", EEXIST},
        // A create through the link would make its target, anywhere.
        {"dangling-link", EEXIST},
        {"no-such-directory/vornakip.dat", ENOENT},
    };
    // Root may write into a directory of mode 0555, so this case would succeed there and has no
    // place in the list.
    if (!runningAsRoot()) {
        ASSERT_NO_FATAL_FAILURE(makeDirectory("read-only", 0555));
        cases.push_back({"read-only/vornakip.dat", EACCES});
    }
    const std::set<std::string> before = listing();
    const int descriptorBefore = lowestFreeDescriptor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::FileError error = files.createFile(path(c.name), pattern(200, 32));
        EXPECT_EQ(error, c.error) << std::strerror(error);
        // Compared after each case, so that a leftover temporary file is reported with the name
        // that caused it. It covers the scratch directory itself; the subdirectories are looked at
        // after the loop.
        EXPECT_EQ(listing(), before);
        EXPECT_EQ(lowestFreeDescriptor(), descriptorBefore) << "a descriptor was left open";
    }
    EXPECT_EQ(contents("file"), original);
    EXPECT_TRUE(listing("directory").empty());
    EXPECT_TRUE(std::filesystem::is_symlink(path("dangling-link")));
    if (!runningAsRoot()) {
        EXPECT_TRUE(listing("read-only").empty());
    }
}

// With a file size limit of 100 bytes, the 200 bytes of a list no longer fit.
// SIGXFSZ would end the process at the first write past the limit; ignored,
// the write fails with EFBIG instead.
TEST_F(CreateFile, PastTheFileSizeLimitFailsWithEfbigAndLeavesNothing) {
    const Bytes original = pattern(200, 33);
    const Bytes list = pattern(200, 34);
    ASSERT_NO_FATAL_FAILURE(makeFile("existing", original));
    // The limit and the ignored signal last as long as the process, so this runs in a child and
    // the other tests are not touched.
    const ChildRun run = runInChild([&]() -> std::vector<int> {
        posix::ignoreFileSizeSignal();
        // A refused limit is reported as a single number. The parent must look at that first
        // number before it expects the other six.
        if (const int error = limitFileSize(100)) {
            return {error};
        }
        const platform::FileError created = files.createFile(path("vornakip.dat"), list);
        const platform::OpenedFile opened = files.openFile(path("existing"));
        // This write may be cut short at the limit, so the next one continues where it stopped.
        // With 100 bytes moved, it asks for the remaining 100 at offset 100, where no byte fits.
        const platform::FileTransfer first = files.writeFile(opened.handle, 0, list);
        const platform::FileTransfer rest =
            files.writeFile(opened.handle, first.bytes, std::span(list).subspan(first.bytes));
        // The order is what the parent's indices count on: 0 is the setup, 1 the creation, 2 the
        // open, 3 and 4 the first write's bytes and error, 5 and 6 those of the second.
        return {0,
                created,
                opened.error,
                static_cast<int>(first.bytes),
                first.error,
                static_cast<int>(rest.bytes),
                rest.error};
    });
    ASSERT_TRUE(endedWell(run.waitStatus)) << howItEnded(run.waitStatus);
    ASSERT_FALSE(run.reported.empty());
    ASSERT_EQ(run.reported[0], 0) << "the file size limit was refused: "
                                  << std::strerror(run.reported[0]);
    // Stops the test if a number is missing, as the indices up to 6 are read from here on.
    ASSERT_EQ(run.reported.size(), 7U);
    EXPECT_EQ(run.reported[1], EFBIG) << std::strerror(run.reported[1]);
    EXPECT_EQ(run.reported[2], 0) << std::strerror(run.reported[2]);
    const int firstMoved = run.reported[3];
    EXPECT_LE(firstMoved, 100);
    EXPECT_EQ(run.reported[4], 0) << "a short write is no failure by itself";
    EXPECT_EQ(run.reported[5], 0);
    EXPECT_EQ(run.reported[6], EFBIG) << std::strerror(run.reported[6]);

    // Neither the list nor a temporary file may remain from the creation that failed.
    EXPECT_EQ(listing(), std::set<std::string>{"existing"});
    Bytes expected = original;
    // The expectation above does not stop the test, so the count is held to 0 to 100 here and a
    // strange number from the child cannot make the copy run past the buffers.
    std::copy_n(list.begin(), std::clamp(firstMoved, 0, 100), expected.begin());
    EXPECT_EQ(contents("existing"), expected);
}

// Without /proc the unnamed file cannot be linked in, and a named temporary
// file takes its place. A child hides /proc behind an empty tmpfs in a mount
// namespace of its own.
TEST_F(CreateFile, WithoutProcGoesThroughANamedTemporaryFile) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << "hiding /proc takes a mount namespace of its own, which takes root";
    }
    const Bytes original = pattern(200, 35);
    const Bytes list = pattern(200, 36);
    ASSERT_NO_FATAL_FAILURE(makeFile("existing", original));
    const ChildRun run = runInChild([&]() -> std::vector<int> {
        // The order matters: first a mount namespace of the child's own, then private mounts
        // throughout, then the tmpfs. If the mounts were still shared, hiding /proc would spread
        // to the system outside the child.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("jatsi-no-proc", "/proc", "tmpfs", 0, nullptr) != 0) {
            // The first step that fails ends the chain, so errno is still that step's own.
            return {errno};
        }
        // No need to restore it, since the child ends after this work.
        umask(027);
        const platform::FileError created = files.createFile(path("vornakip.dat"), list);
        const platform::FileError inUse = files.createFile(path("existing"), list);
        posix::ignoreFileSizeSignal();
        // The limit comes after the first two creations, because the 200 bytes of a list could no
        // longer be written under it. The signal is ignored first, or the write past the limit
        // would kill the child.
        const int limited = limitFileSize(100);
        const platform::FileError tooBig = files.createFile(path("big"), list);
        return {0, created, inUse, limited, tooBig};
    });
    ASSERT_TRUE(endedWell(run.waitStatus)) << howItEnded(run.waitStatus);
    ASSERT_FALSE(run.reported.empty());
    // Some systems, containers among them, refuse such mounts even to root. That says nothing
    // about the creation, so the test is skipped and not failed.
    if (run.reported[0] != 0) {
        GTEST_SKIP() << "no mount namespace here: " << std::strerror(run.reported[0]);
    }
    ASSERT_EQ(run.reported.size(), 5U);
    EXPECT_EQ(run.reported[1], 0) << std::strerror(run.reported[1]);
    EXPECT_EQ(run.reported[2], EEXIST) << std::strerror(run.reported[2]);
    ASSERT_EQ(run.reported[3], 0) << std::strerror(run.reported[3]);
    EXPECT_EQ(run.reported[4], EFBIG) << std::strerror(run.reported[4]);

    // The file that was too big must be gone as well, along with whatever name it had while it was
    // being written.
    EXPECT_EQ(listing(), (std::set<std::string>{"existing", "vornakip.dat"}))
        << "a temporary file was left behind";
    EXPECT_EQ(contents("existing"), original);
    EXPECT_EQ(contents("vornakip.dat"), list);
    struct stat status {};
    ASSERT_EQ(stat(path("vornakip.dat").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640U) << "0666 less the umask";
}

// A game killed part-way through making the file: the directory then holds
// no file or the whole list, never part of it and never a temporary file.
TEST_F(CreateFile, AKillAtAnyMomentLeavesNothingOrTheWholeFile) {
    const Bytes list = pattern(200, 37);
    // The kills spread from the start of the call to well past its usual end,
    // which here is mostly the time the flushes take.
    const std::chrono::microseconds latest =
        killSpan(list, posix::TemporaryFile::UnnamedWherePossible);

    // The delays grow evenly from 0 in run 0 to the full span in run 149. With a span of 300 us,
    // run 75 is killed after 151 us. Spreading them this way reaches different steps of the
    // creation.
    constexpr int Runs = 150;
    int nothing = 0;
    int whole = 0;
    int finishedFirst = 0;
    for (int run = 0; run < Runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // A directory for each run keeps one run's leftovers out of the next one's listing.
        const std::string runDirectory = "run-" + std::to_string(run);
        ASSERT_NO_FATAL_FAILURE(makeDirectory(runDirectory));
        bool finished = false;
        ASSERT_NO_FATAL_FAILURE(createKilledAfter(path(runDirectory + "/vornakip.dat"), list,
                                                  posix::TemporaryFile::UnnamedWherePossible,
                                                  latest * run / (Runs - 1), &finished));
        finishedFirst += finished ? 1 : 0;

        const std::set<std::string> left = listing(runDirectory);
        // An empty directory and the complete list are the two good outcomes. Anything else, a
        // cut-off list or another name beside it, is reported with the names found.
        if (left.empty()) {
            ++nothing;
        } else if (left == std::set<std::string>{"vornakip.dat"} &&
                   contents(runDirectory + "/vornakip.dat") == list) {
            ++whole;
        } else {
            std::string names;
            for (const std::string& entry : left) {
                names += " " + entry;
            }
            ADD_FAILURE() << "run " << run << " left" << names << "; the list file holds "
                          << contents(runDirectory + "/vornakip.dat").size() << " bytes";
        }
    }
    RecordProperty("killedLeavingNothing", nothing);
    // Runs that ended before the kill left the whole file too and were counted in whole, so they
    // are taken off to leave those that were really killed.
    RecordProperty("killedLeavingTheWholeFile", whole - finishedFirst);
    RecordProperty("finishedBeforeTheKill", finishedFirst);
    std::cout << Runs << " kills within " << latest.count() << " us of the start: " << nothing
              << " left nothing, " << whole - finishedFirst << " the whole file, " << finishedFirst
              << " came after the end\n";
}

// The named way's temporary files: one whose maker is dead goes at the next
// named creation; one a living maker still locks, and everything that is
// not exactly such a file of the player's, stays.
TEST_F(CreateFile, TheNamedWayRemovesOnlyTheTemporaryFilesOfDeadGames) {
    const Bytes list = pattern(200, 39);
    const Bytes other = pattern(200, 40);
    // This one and the next have the full form of a temporary name: a dot, the list's name, a dot
    // and eight lower-case hex digits. Nobody holds a lock on them, so they are the two that must
    // go.
    ASSERT_NO_FATAL_FAILURE(makeFile(".vornakip.dat.0123abcd", other));
    ASSERT_NO_FATAL_FAILURE(makeFile(".vornakip.dat.ffffffff", other));
    // It has the same form as the two before it but gets locked below, so it must stay.
    ASSERT_NO_FATAL_FAILURE(makeFile(".vornakip.dat.00000001", other));
    // The next five names each miss the form by one thing: capital letters, seven digits, nine
    // digits, another list's name, and no dot in front.
    ASSERT_NO_FATAL_FAILURE(makeFile(".vornakip.dat.0123ABCD", other));
    ASSERT_NO_FATAL_FAILURE(makeFile(".vornakip.dat.0123abc", other));
    ASSERT_NO_FATAL_FAILURE(makeFile(".vornakip.dat.0123abcde", other));
    ASSERT_NO_FATAL_FAILURE(makeFile(".other.dat.0123abcd", other));
    ASSERT_NO_FATAL_FAILURE(makeFile("vornakip.dat.0123abcd", other));
    ASSERT_NO_FATAL_FAILURE(makeFile("target", other));
    // This and the next two have a matching name but are a link, a directory and a FIFO. The
    // link's target must survive as well.
    ASSERT_NO_FATAL_FAILURE(makeLink(".vornakip.dat.11111111", "target"));
    ASSERT_NO_FATAL_FAILURE(makeDirectory(".vornakip.dat.22222222"));
    ASSERT_NO_FATAL_FAILURE(makeFifo(".vornakip.dat.33333333"));
    // Taken from what is really there, less the two dead files, so whatever else was made above is
    // expected to remain.
    std::set<std::string> kept = listing();
    kept.erase(".vornakip.dat.0123abcd");
    kept.erase(".vornakip.dat.ffffffff");
    // Only root can give a file to another user. Its name matches and nobody locks it, so the
    // owner alone must save it.
    if (runningAsRoot()) {
        ASSERT_NO_FATAL_FAILURE(makeFile(".vornakip.dat.44444444", other));
        ASSERT_EQ(chown(path(".vornakip.dat.44444444").c_str(), NobodyId, NobodyId), 0);
        kept.insert(".vornakip.dat.44444444");
    }
    // A living game's file: its lock is held through another open file.
    const int living = open(path(".vornakip.dat.00000001").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(living, 0);
    // A flock lock belongs to the open file and not to the process. A second open of the same file
    // conflicts with it even inside this one program, so no second process is needed.
    ASSERT_EQ(flock(living, LOCK_EX | LOCK_NB), 0);

    const platform::FileError created =
        posix::Files(posix::TemporaryFile::Named).createFile(path("vornakip.dat"), list);
    // Closing lets go of the lock, so it has to wait until the creation is over.
    close(living);
    EXPECT_EQ(created, 0) << std::strerror(created);
    kept.insert("vornakip.dat");
    EXPECT_EQ(listing(), kept);
    EXPECT_EQ(contents("vornakip.dat"), list);
    EXPECT_EQ(contents(".vornakip.dat.00000001"), other);
    EXPECT_EQ(contents("target"), other);
}

// Killed at any moment, the named way leaves no file or the whole one, and
// at most its own temporary file, which the next named creation removes.
TEST_F(CreateFile, KilledOnTheNamedWayLeavesTemporariesTheNextCreationRemoves) {
    const Bytes list = pattern(200, 41);
    const std::chrono::microseconds latest = killSpan(list, posix::TemporaryFile::Named);

    // As in the test above, the delays run evenly from 0 up to the full span, here over 200 runs.
    constexpr int Runs = 200;
    int leftBehind = 0;
    for (int run = 0; run < Runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const std::string runDirectory = "run-" + std::to_string(run);
        ASSERT_NO_FATAL_FAILURE(makeDirectory(runDirectory));
        const std::string name = path(runDirectory + "/vornakip.dat");
        bool finished = false;
        ASSERT_NO_FATAL_FAILURE(createKilledAfter(name, list, posix::TemporaryFile::Named,
                                                  latest * run / (Runs - 1), &finished));

        const std::set<std::string> left = listing(runDirectory);
        // Whether the list's name exists is what decides the two counts and the result of the next
        // creation below. Where it exists, it must hold the complete list.
        const bool whole = left.contains("vornakip.dat");
        if (whole) {
            EXPECT_EQ(contents(runDirectory + "/vornakip.dat"), list) << "run " << run;
        }
        // Beside a finished list there may be one temporary file, and without the list at most
        // that one.
        EXPECT_LE(left.size(), whole ? 2U : 1U) << "run " << run;
        // Counts what is there apart from the list: two names with the list among them add 1, and
        // the list alone adds 0.
        leftBehind += static_cast<int>(left.size()) - (whole ? 1 : 0);
        // The next game finds the list or makes it, and tidies up.
        const platform::FileError next =
            posix::Files(posix::TemporaryFile::Named).createFile(name, list);
        // Where the killed run had already put the list in place, the next creation must fail with
        // EEXIST and still clear away the temporary file, as the listing below shows.
        EXPECT_EQ(next, whole ? EEXIST : 0) << "run " << run << ": " << std::strerror(next);
        EXPECT_EQ(listing(runDirectory), std::set<std::string>{"vornakip.dat"}) << "run " << run;
        EXPECT_EQ(contents(runDirectory + "/vornakip.dat"), list) << "run " << run;
    }
    RecordProperty("killedLeavingATemporaryFile", leftBehind);
    std::cout << Runs << " kills on the named way within " << latest.count()
              << " us: " << leftBehind
              << " left a temporary file, all removed by the next creation\n";
}

// A child process takes the lock and says so, the parent tries for 20 ms and must give up, then
// lets the child go on and waits for the lock again. Two pipes keep these steps in order.
TEST_F(LockFile, WaitsForAnotherProcessToLetGo) {
    ASSERT_NO_FATAL_FAILURE(makeFile("vornakip.dat", pattern(200, 38)));
    // Through held the child tells the parent that it has the lock, and through release the parent
    // tells the child to go on.
    std::array<int, 2> held{};
    std::array<int, 2> release{};
    ASSERT_EQ(pipe2(held.data(), O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(release.data(), O_CLOEXEC), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
        // The other game, with a handle of its own on the same file.
        close(held[0]);
        // Each side closes the ends it does not use. Were this one left open, the child's read
        // below would not end if the parent went away.
        close(release[1]);
        // Opened after the fork, so the child has an open file of its own. With flock, a lock on
        // an inherited one would be shared by both processes and nothing would conflict.
        const platform::OpenedFile other = files.openFile(path("vornakip.dat"));
        if (other.error != 0 || files.lockFile(other.handle) != 0) {
            // The exit status tells which step went wrong: 1 for opening or locking, 2 for the
            // pipes and 3 for the close.
            _exit(1);
        }
        char signal = 'h';
        if (write(held[1], &signal, 1) != 1 || read(release[0], &signal, 1) != 1) {
            _exit(2);
        }
        // A moment more, so that the parent most likely has to wait; it
        // succeeds whenever the lock is let go within its wait.
        std::this_thread::sleep_for(50ms);
        // Closing the handle is what lets go of the lock here.
        _exit(files.closeFile(other.handle) == 0 ? 0 : 3);
    }
    close(held[1]);
    close(release[0]);
    char signal = 0;
    // Waits until the child holds the lock. If the child ended before that, the pipe ends too and
    // the read gives 0 bytes instead of blocking.
    const bool childHolds = read(held[0], &signal, 1) == 1;

    const platform::OpenedFile opened = files.openFile(path("vornakip.dat"));
    // An expectation and not an assertion, as are the others up to the clean-up: returning early
    // would leave the child waiting and uncollected.
    EXPECT_GE(opened.handle, 0) << std::strerror(opened.error);
    const auto waitStarted = std::chrono::steady_clock::now();
    // The child cannot let go yet, because it is still waiting for the byte on release, so this
    // attempt must use up its 20 ms.
    const platform::FileError whileHeld = posix::lockWithin(opened.handle, 20);
    const auto waited = std::chrono::steady_clock::now() - waitStarted;
    signal = 'r';
    const bool released = write(release[1], &signal, 1) == 1;
    // Called while the child most likely still sleeps its 50 ms, so this normally has to wait for
    // the lock and must get it in the end.
    const platform::FileError afterRelease = files.lockFile(opened.handle);
    int waitStatus = 0;
    EXPECT_EQ(waitpid(child, &waitStatus, 0), child);
    close(held[0]);
    close(release[1]);
    files.closeFile(opened.handle);

    // Checked first, because the other results mean nothing if the lock was not held. The child
    // has been collected by now and the pipes are closed, so stopping here leaves nothing behind.
    ASSERT_TRUE(childHolds) << "the other process never held the lock: " << howItEnded(waitStatus);
    ASSERT_TRUE(released);
    EXPECT_EQ(whileHeld, EWOULDBLOCK) << std::strerror(whileHeld);
    // The wait is in milliseconds: 20 of them, not 20 seconds (the bound
    // leaves room for a busy machine).
    EXPECT_GE(waited, 20ms);
    EXPECT_LT(waited, 5s) << "a wait of 20 ms took "
                          << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()
                          << " ms";
    EXPECT_EQ(afterRelease, 0) << std::strerror(afterRelease);
    EXPECT_TRUE(endedWell(waitStatus)) << howItEnded(waitStatus);
}

} // namespace
