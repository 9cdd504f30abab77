// The top-ten file's operations against a real file system: each test works
// in a fresh directory of its own under the system's temporary directory.
#include "platform/posix/files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

namespace posix = platform::posix;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Shown when a test that depends on a refused permission is skipped.
constexpr const char* RootIgnoresModes =
    "root ignores file modes, so this means something only for an unprivileged user";

// Asks for the effective user, the one whose rights decide access to files.
bool runningAsRoot() {
    return geteuid() == 0;
}

// Bytes that differ from their neighbours, so a shifted copy shows.
Bytes pattern(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The cast wraps at 256, so the values repeat after 256 bytes. Seed 1 gives 1, 8, 15 and
        // so on. Two patterns with different seeds differ at every index, which lets a test tell
        // old contents from new.
        bytes[i] = static_cast<std::uint8_t>(i * 7 + seed);
    }
    return bytes;
}

// The descriptor the next open would get: it moves when one is left open.
int lowestFreeDescriptor() {
    // POSIX gives an open the lowest free number. The probe is closed again at once, so the result
    // is a number to compare and not a descriptor to use.
    const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
    close(probe);
    return probe;
}

// Gives a test its own directory and helpers that fill it by name. The aliases below let the
// suites carry different names while sharing this one class. A failed ASSERT in a helper returns
// from the helper alone, so tests wrap the calls in ASSERT_NO_FATAL_FAILURE to stop there too.
class ScratchDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "jatsi-files-XXXXXX").string();
        // mkdtemp writes the name it chose over the X's in place, so it needs the string's own
        // buffer, and the finished path is read from it afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        directory = pattern;
    }

    void TearDown() override {
        // Directories a test locked up must open again to be removed.
        std::error_code ignored;
        // Cleaning up uses the overloads that take an error code, so a failure here does not throw
        // out of TearDown.
        for (const auto& entry : std::filesystem::directory_iterator(directory, ignored)) {
            // is_directory and chmod both follow links, so links are passed over: otherwise the
            // mode of whatever a link points to would be changed. Only direct entries are opened
            // up, which is where the tests put the directories they lock.
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
                chmod(entry.path().c_str(), 0700);
            }
        }
        std::filesystem::remove_all(directory, ignored);
    }

    std::string path(std::string_view name) const { return directory + "/" + std::string(name); }

    // The inner block closes the stream before the mode is set. The mode comes last because a file
    // of mode 0444 or 0000 could not be opened here for writing by an ordinary user.
    void makeFile(std::string_view name, const Bytes& bytes, mode_t mode = 0644) const {
        {
            std::ofstream out(path(name), std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            ASSERT_TRUE(out.good()) << name;
        }
        ASSERT_EQ(chmod(path(name).c_str(), mode), 0) << name;
    }
    void makeDirectory(std::string_view name, mode_t mode = 0755) const {
        ASSERT_EQ(mkdir(path(name).c_str(), 0755), 0) << name;
        // mkdir's mode is reduced by the umask; chmod's is not, so this sets exactly the mode
        // asked for.
        ASSERT_EQ(chmod(path(name).c_str(), mode), 0) << name;
    }
    void makeFifo(std::string_view name, mode_t mode = 0644) const {
        ASSERT_EQ(mkfifo(path(name).c_str(), 0644), 0) << name;
        ASSERT_EQ(chmod(path(name).c_str(), mode), 0) << name;
    }
    // The target is stored as it is written and looked up from the link's own directory. It need
    // not exist, which is how the tests get a dangling link and two links that point at each
    // other.
    void makeLink(std::string_view name, const std::string& target) const {
        ASSERT_EQ(symlink(target.c_str(), path(name).c_str()), 0) << name;
    }
    // A listening Unix socket's name; the socket itself may close again.
    void makeSocket(std::string_view name) const {
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(socket, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string where = path(name);
        // sun_path is a short array of fixed size. The strict comparison leaves room for the
        // terminating zero, which the copy below includes by taking one byte more than the length.
        ASSERT_LT(where.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, where.c_str(), where.size() + 1);
        // bind is what creates the entry in the directory, and the entry stays after the
        // descriptor is closed. The result is kept and checked after the close, so a failed bind
        // leaves no descriptor open.
        const int bound = bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        close(socket);
        ASSERT_EQ(bound, 0) << std::strerror(errno);
    }

    // Reads by name through a stream of its own, apart from any handle under test. A file that
    // cannot be opened gives no bytes, just as an empty one does, so the file must be readable for
    // the answer to mean anything.
    Bytes contents(std::string_view name) const {
        std::ifstream in(path(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Counts direct entries, whatever their kind, without following them or going into
    // subdirectories.
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(
            std::filesystem::directory_iterator(directory), std::filesystem::directory_iterator()));
    }

    std::string directory;
};

using TestFile = ScratchDirectory;
using OpenFile = ScratchDirectory;
using ReadFile = ScratchDirectory;
using WriteFile = ScratchDirectory;
using TruncateFile = ScratchDirectory;
using FileHandle = ScratchDirectory;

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
    ASSERT_NO_FATAL_FAILURE(makeLink("loop-b", "loop-a"));

    // An error of 0 beside a false ordinaryFile is a definite answer: nothing is there, or
    // something that is no ordinary file. A nonzero error means the question could not be settled.
    struct Case {
        std::string name;
        bool ordinaryFile;
        platform::FileError error;
    };
    // The last name needs its explicit length of 2, as a plain literal would end at the zero byte.
    // Passed on as a C string it would be cut to "regular", a file that exists, so it has to be
    // refused with EINVAL instead.
    const Case cases[] = {
        {path("regular"), true, 0},
        {path("empty"), true, 0},
        {path("unreadable"), true, 0},
        {path("link-to-regular"), true, 0},
        {path("missing"), false, 0},
        {path("regular/below"), false, 0}, // ENOTDIR
        {path("directory"), false, 0},
        {path("link-to-directory"), false, 0},
        {path("fifo"), false, 0},
        {path("socket"), false, 0},
        {"/dev/null", false, 0},
        {path("dangling-link"), false, 0},
        {path("loop-a"), false, ELOOP},
        {"", false, 0},
        {path("regular") + std::string("\0x", 2), false, EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::FilePresence presence = posix::testFile(c.name);
        EXPECT_EQ(presence.ordinaryFile, c.ordinaryFile);
        EXPECT_EQ(presence.error, c.error) << std::strerror(presence.error);
    }
}

TEST_F(TestFile, ReportsAFileItCannotReach) {
    if (runningAsRoot()) {
        GTEST_SKIP() << RootIgnoresModes;
    }
    ASSERT_NO_FATAL_FAILURE(makeDirectory("locked"));
    ASSERT_NO_FATAL_FAILURE(makeFile("locked/file", pattern(200, 1)));
    // Locked after the file is made, since a directory of mode 0000 takes no new entries from an
    // ordinary user. Looking up a name inside needs search permission, so the result must be
    // EACCES and not a report that the file is missing.
    ASSERT_EQ(chmod(path("locked").c_str(), 0000), 0);
    const platform::FilePresence presence = posix::testFile(path("locked/file"));
    EXPECT_FALSE(presence.ordinaryFile);
    EXPECT_EQ(presence.error, EACCES) << std::strerror(presence.error);
}

TEST_F(OpenFile, CreatesAMissingFileEmptyAndOpensItAgainUncreated) {
    // The umask belongs to the whole process. It is fixed at 022 so that the expected mode does
    // not depend on who runs the test, and put back before the first ASSERT can leave the
    // function. 0666 without the bits of 022 is 0644.
    const mode_t previousMask = umask(022);
    const platform::OpenedFile created = posix::openFile(path("vornakip.dat"));
    umask(previousMask);
    ASSERT_EQ(created.error, 0) << std::strerror(created.error);
    ASSERT_GE(created.handle, 0);
    struct stat status {};
    ASSERT_EQ(fstat(created.handle, &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_size, 0);
    EXPECT_EQ(status.st_mode & 07777, 0644U) << "0666 less the umask";
    EXPECT_EQ(posix::closeFile(created.handle), 0);

    // Now the file exists, so this open goes the other way through openFile: it finds the file
    // instead of creating it.
    const platform::OpenedFile again = posix::openFile(path("vornakip.dat"));
    ASSERT_GE(again.handle, 0) << std::strerror(again.error);
    EXPECT_EQ(posix::closeFile(again.handle), 0);
}

TEST_F(OpenFile, NeverTruncatesAnExistingFile) {
    const Bytes original = pattern(300, 3);
    ASSERT_NO_FATAL_FAILURE(makeFile("data", original));
    ASSERT_NO_FATAL_FAILURE(makeLink("link-to-data", "data"));
    for (const char* name : {"data", "link-to-data"}) {
        SCOPED_TRACE(name);
        const platform::OpenedFile opened = posix::openFile(path(name));
        ASSERT_GE(opened.handle, 0) << std::strerror(opened.error);
        EXPECT_EQ(posix::closeFile(opened.handle), 0);
        EXPECT_EQ(contents("data"), original);
    }
    // Shows that opening through the link used its target and did not replace the link with a
    // file.
    EXPECT_TRUE(std::filesystem::is_symlink(path("link-to-data")));
}

TEST_F(OpenFile, HandsOutABlockingReadWriteDescriptorClosedOnExec) {
    ASSERT_NO_FATAL_FAILURE(makeFile("existing", pattern(20, 4)));
    // The first name exists and the second does not, so both the opening of an old file and the
    // creation of a new one are checked for the same flags.
    for (const char* name : {"existing", "created"}) {
        SCOPED_TRACE(name);
        const platform::OpenedFile opened = posix::openFile(path(name));
        ASSERT_GE(opened.handle, 0) << std::strerror(opened.error);
        const int status = fcntl(opened.handle, F_GETFL);
        // The access mode is a small field and not a set of single bits, so it is masked with
        // O_ACCMODE and compared whole. Close-on-exec is a descriptor flag, read by F_GETFD and
        // not by F_GETFL.
        EXPECT_EQ(status & O_ACCMODE, O_RDWR);
        EXPECT_EQ(status & O_NONBLOCK, 0) << "the open's O_NONBLOCK stays behind";
        EXPECT_NE(fcntl(opened.handle, F_GETFD) & FD_CLOEXEC, 0);
        EXPECT_EQ(posix::closeFile(opened.handle), 0);
    }
}

// A FIFO would make a plain open wait for its other end. Should an open wait
// all the same, the test opens that other end itself to get it back, after
// granting itself the access that takes.
platform::OpenedFile openWithoutWaiting(const std::string& name) {
    // The thread borrows name by reference. That holds because both ways out call get first, so
    // the open has ended before this function returns.
    auto opening = std::async(std::launch::async, [&name] { return posix::openFile(name); });
    if (opening.wait_for(5s) == std::future_status::timeout) {
        ADD_FAILURE() << "the open waits";
        chmod(name.c_str(), 0666);
        // On Linux, opening a FIFO for both reading and writing does not wait, and it serves as
        // reader and writer at once, so it releases an open waiting for either. It stays open
        // until get has returned, so that the waiting open keeps its partner.
        const int otherEnd = open(name.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        const platform::OpenedFile opened = opening.get();
        close(otherEnd);
        return opened;
    }
    return opening.get();
}

TEST_F(OpenFile, RefusesAnythingButARegularFileAndLeavesNothingOpen) {
    ASSERT_NO_FATAL_FAILURE(makeDirectory("directory"));
    ASSERT_NO_FATAL_FAILURE(makeLink("link-to-directory", "directory"));
    // Without root, the read-only and write-only FIFOs take the fall-backs,
    // whose plain opens would wait for a writer or a reader.
    ASSERT_NO_FATAL_FAILURE(makeFifo("fifo", 0666));
    ASSERT_NO_FATAL_FAILURE(makeFifo("read-only-fifo", 0444));
    ASSERT_NO_FATAL_FAILURE(makeFifo("write-only-fifo", 0222));
    ASSERT_NO_FATAL_FAILURE(makeSocket("socket"));
    // O_EXCL creates nothing through a dangling link, where the target
    // might be anywhere.
    ASSERT_NO_FATAL_FAILURE(makeLink("dangling-link", "target"));
    // Both baselines are taken after the last helper has run, so that later differences come from
    // the opens alone.
    const std::size_t entriesBefore = entries();
    const int descriptorBefore = lowestFreeDescriptor();

    struct Case {
        std::string name;
        platform::FileError error;
    };
    // Two of these differ from what testFile says of the same names: a dangling link and an empty
    // name are plain absences there but errors here, because an open has to produce a file. If the
    // last name were cut at its zero byte, "file" would be created and the count of entries below
    // would change.
    const Case cases[] = {
        {path("directory"), EISDIR},
        {path("link-to-directory"), EISDIR},
        {path("fifo"), ENXIO},
        {path("read-only-fifo"), ENXIO},
        {path("write-only-fifo"), ENXIO},
        {path("socket"), ENXIO},
        {"/dev/null", ENXIO},
        {path("dangling-link"), EEXIST},
        {path("no-such-directory/file"), ENOENT},
        {"", ENOENT},
        {path("file") + std::string("\0x", 2), EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::OpenedFile opened = openWithoutWaiting(c.name);
        EXPECT_EQ(opened.handle, -1);
        EXPECT_EQ(opened.error, c.error) << std::strerror(opened.error);
        // Compared after each case, so a leaked descriptor is reported under the name that caused
        // it.
        EXPECT_EQ(lowestFreeDescriptor(), descriptorBefore) << "a descriptor was left open";
    }
    EXPECT_EQ(entries(), entriesBefore) << "something was created";
    EXPECT_TRUE(std::filesystem::is_directory(path("directory")));
}

TEST_F(OpenFile, FallsBackToTheAccessTheFileGrants) {
    if (runningAsRoot()) {
        GTEST_SKIP() << RootIgnoresModes;
    }
    const Bytes original = pattern(200, 5);
    // Seeds 5 and 6 make the two patterns differ in every byte, so a partial write would show as
    // well as a whole one.
    const Bytes update = pattern(200, 6);
    ASSERT_NO_FATAL_FAILURE(makeFile("read-only", original, 0444));
    ASSERT_NO_FATAL_FAILURE(makeFile("write-only", original, 0222));

    // Mode 0444 refuses an open for reading and writing, so a valid handle here comes from the
    // read-only fall-back. Its limits show later, when a write through it fails.
    const platform::OpenedFile readOnly = posix::openFile(path("read-only"));
    ASSERT_GE(readOnly.handle, 0) << std::strerror(readOnly.error);
    Bytes read(200);
    const platform::FileTransfer readBack = posix::readFile(readOnly.handle, 0, read);
    EXPECT_EQ(readBack.bytes, 200U);
    EXPECT_EQ(read, original);
    const platform::FileTransfer refused = posix::writeFile(readOnly.handle, 0, update);
    EXPECT_EQ(refused.bytes, 0U);
    EXPECT_EQ(refused.error, EBADF) << std::strerror(refused.error);
    // The exact code is left open: POSIX lets ftruncate answer EBADF or EINVAL for a descriptor
    // that is not open for writing.
    EXPECT_NE(posix::truncateFile(readOnly.handle, 0), 0);
    EXPECT_EQ(posix::closeFile(readOnly.handle), 0);
    EXPECT_EQ(contents("read-only"), original);

    const platform::OpenedFile writeOnly = posix::openFile(path("write-only"));
    ASSERT_GE(writeOnly.handle, 0) << std::strerror(writeOnly.error);
    const platform::FileTransfer written = posix::writeFile(writeOnly.handle, 0, update);
    EXPECT_EQ(written.bytes, 200U);
    EXPECT_EQ(written.error, 0);
    EXPECT_EQ(posix::readFile(writeOnly.handle, 0, read).error, EBADF);
    EXPECT_EQ(posix::closeFile(writeOnly.handle), 0);
    // contents opens the file by name for reading, which mode 0222 refuses. Without this change it
    // would return no bytes and the comparison would fail.
    ASSERT_EQ(chmod(path("write-only").c_str(), 0644), 0);
    EXPECT_EQ(contents("write-only"), update);
}

TEST_F(OpenFile, FailsWhereNoAccessIsGranted) {
    if (runningAsRoot()) {
        GTEST_SKIP() << RootIgnoresModes;
    }
    ASSERT_NO_FATAL_FAILURE(makeFile("no-access", pattern(200, 7), 0000));
    ASSERT_NO_FATAL_FAILURE(makeDirectory("read-only-directory", 0555));
    const int descriptorBefore = lowestFreeDescriptor();
    // Two different refusals: a file that exists but grants neither reading nor writing, and a
    // missing file in a directory that allows no new entries. Both must come back as EACCES.
    for (const char* name : {"no-access", "read-only-directory/vornakip.dat"}) {
        SCOPED_TRACE(name);
        const platform::OpenedFile opened = posix::openFile(path(name));
        EXPECT_EQ(opened.handle, -1);
        EXPECT_EQ(opened.error, EACCES) << std::strerror(opened.error);
    }
    EXPECT_EQ(lowestFreeDescriptor(), descriptorBefore);
    EXPECT_FALSE(std::filesystem::exists(path("read-only-directory/vornakip.dat")));
}

TEST_F(ReadFile, ReadsAtOffsetsUpToTheEnd) {
    const Bytes stored = pattern(300, 8);
    ASSERT_NO_FATAL_FAILURE(makeFile("data", stored));
    const platform::OpenedFile opened = posix::openFile(path("data"));
    ASSERT_GE(opened.handle, 0) << std::strerror(opened.error);
    struct Case {
        std::uint64_t offset;
        std::size_t asked;
        std::size_t moved;
    };
    // Out of order, so that a read relying on the file position shows.
    const Case cases[] = {
        {180, 20, 20}, {0, 12, 12}, {12, 8, 8}, {290, 20, 10}, {300, 20, 0}, {1000, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("offset " + std::to_string(c.offset));
        Bytes into(c.asked, 0xEE);
        const platform::FileTransfer transfer = posix::readFile(opened.handle, c.offset, into);
        EXPECT_EQ(transfer.error, 0) << std::strerror(transfer.error);
        ASSERT_EQ(transfer.bytes, c.moved);
        const auto from = stored.begin() + static_cast<std::ptrdiff_t>(c.offset);
        EXPECT_TRUE(std::equal(from, from + static_cast<std::ptrdiff_t>(c.moved), into.begin()));
    }
    EXPECT_EQ(posix::closeFile(opened.handle), 0);
}

TEST_F(WriteFile, OverwritesInPlaceAndKeepsWhatFollows) {
    const Bytes original = pattern(300, 9);
    ASSERT_NO_FATAL_FAILURE(makeFile("data", original));
    const platform::OpenedFile opened = posix::openFile(path("data"));
    ASSERT_GE(opened.handle, 0) << std::strerror(opened.error);

    const Bytes list = pattern(200, 10);
    const platform::FileTransfer whole = posix::writeFile(opened.handle, 0, list);
    EXPECT_EQ(whole.bytes, 200U);
    EXPECT_EQ(whole.error, 0);
    const Bytes record = pattern(20, 11);
    // Overlaps the last 20 bytes of the list just written. Bytes 0 to 179 then come from the list,
    // 180 to 199 from the record and 200 to 299 from the original file.
    const platform::FileTransfer last = posix::writeFile(opened.handle, 180, record);
    EXPECT_EQ(last.bytes, 20U);
    EXPECT_EQ(posix::flushFile(opened.handle), 0);
    EXPECT_EQ(posix::closeFile(opened.handle), 0);

    Bytes expected = original;
    std::copy(list.begin(), list.end(), expected.begin());
    std::copy(record.begin(), record.end(), expected.begin() + 180);
    EXPECT_EQ(contents("data"), expected);
}

// A file size limit cuts a write short the way a filling disk does.
TEST_F(WriteFile, ReportsAShortWriteAndThenTheFailure) {
    const platform::OpenedFile opened = posix::openFile(path("data"));
    ASSERT_GE(opened.handle, 0) << std::strerror(opened.error);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // An unprivileged process cannot raise its limit above the hard one, so a hard limit under 250
    // leaves no way to set up the case.
    if (previous.rlim_max != RLIM_INFINITY && previous.rlim_max < 250) {
        GTEST_SKIP() << "the file size limit is below 250 bytes already";
    }
    const Bytes bytes = pattern(200, 12);
    // Nothing is printed while the limit holds: the test's output may be a file.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may put the
    // old value back without privileges.
    limited.rlim_cur = 250;
    // The result is kept and asserted after the limit is restored: a failing ASSERT here would
    // print and return with the limit and the signal setting still changed.
    const bool isLimited = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    // From offset 100 there is room for 150 bytes below the limit of 250, so 150 of the 200 are
    // written. The next write starts at the limit, where no byte fits, and so it fails.
    const platform::FileTransfer cut = posix::writeFile(opened.handle, 100, bytes);
    const platform::FileTransfer refused = posix::writeFile(opened.handle, 250, bytes);
    // The limit goes first and the signal handler second, so the old handler is not back in force
    // while the small limit still holds.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    ASSERT_TRUE(isLimited);

    EXPECT_EQ(cut.bytes, 150U);
    EXPECT_EQ(cut.error, 0) << "a short write is no failure by itself";
    EXPECT_EQ(refused.bytes, 0U);
    EXPECT_EQ(refused.error, EFBIG) << std::strerror(refused.error);
    EXPECT_EQ(posix::closeFile(opened.handle), 0);
    // The 100 bytes skipped before the first write count towards the size: 100 + 150 = 250.
    EXPECT_EQ(std::filesystem::file_size(path("data")), 250U);
}

TEST_F(TruncateFile, CutsTheFileBackKeepingItsStart) {
    const Bytes original = pattern(300, 13);
    ASSERT_NO_FATAL_FAILURE(makeFile("data", original));
    const platform::OpenedFile opened = posix::openFile(path("data"));
    ASSERT_GE(opened.handle, 0) << std::strerror(opened.error);
    EXPECT_EQ(posix::truncateFile(opened.handle, 200), 0);
    // Read by name while the handle is still open, so the cut must be visible before the close.
    EXPECT_EQ(contents("data"), Bytes(original.begin(), original.begin() + 200));
    EXPECT_EQ(posix::truncateFile(opened.handle, 0), 0);
    EXPECT_EQ(posix::closeFile(opened.handle), 0);
    EXPECT_TRUE(contents("data").empty());
}

TEST_F(FileHandle, OperationsFailOnHandlesNotOpenAndOffsetsOutOfRange) {
    const platform::OpenedFile opened = posix::openFile(path("data"));
    ASSERT_GE(opened.handle, 0) << std::strerror(opened.error);
    Bytes buffer(20, 0xAB);
    // Past what the system's signed offsets can hold: refused, not wrapped
    // round to a negative offset.
    constexpr std::uint64_t Huge = std::uint64_t{1} << 63;
    EXPECT_EQ(posix::readFile(opened.handle, Huge, buffer).error, EINVAL);
    EXPECT_EQ(posix::writeFile(opened.handle, Huge, buffer).error, EINVAL);
    EXPECT_EQ(posix::truncateFile(opened.handle, Huge), EINVAL);
    // The file was created empty, so a size of 0 shows that the refused write and the refused
    // truncation left it alone.
    EXPECT_EQ(std::filesystem::file_size(path("data")), 0U);

    // Nothing may open a descriptor between this close and the calls below. The freed number would
    // be handed out again, and the calls would then reach some other file instead of failing.
    const int closed = opened.handle;
    ASSERT_EQ(posix::closeFile(closed), 0);
    // Covers a number that was valid a moment ago and -1, the handle openFile gives back when it
    // fails. Closing is among the calls, so a second close reports EBADF.
    for (const int handle : {closed, -1}) {
        SCOPED_TRACE("handle " + std::to_string(handle));
        EXPECT_EQ(posix::readFile(handle, 0, buffer).error, EBADF);
        EXPECT_EQ(posix::writeFile(handle, 0, buffer).error, EBADF);
        EXPECT_EQ(posix::truncateFile(handle, 0), EBADF);
        EXPECT_EQ(posix::flushFile(handle), EBADF);
        EXPECT_EQ(posix::closeFile(handle), EBADF);
    }
}

} // namespace
