/*
 * Tests the file helpers on a real temporary folder: replace_file_atomically,
 * wait_for_file_replacements and create_folders_durably. A replacement writes a temporary file in
 * the target's folder and renames it over the target. It refuses targets whose owner-write bit is
 * clear, and it clears leftover temporaries belonging to the same target when no other writer
 * holds the folder. The tests cover permissions, failed renames, a missing parent folder, cleanup
 * under a folder lock, concurrent writers and readers, writers killed with SIGKILL, and a wait at
 * process end that blocks while a replacement is held up by an exclusive folder lock.
 */
#include "support/atomic_file.hpp"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pebblewick {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
  protected:
    // The folder name carries the process id so that test processes running at the same time do
    // not share it. It is removed before and after each test so that leftovers from an earlier run
    // are not counted.
    AtomicFileTest()
        : m_folder(fs::temp_directory_path() / ("pebblewick-atomic-" + std::to_string(::getpid()))) {
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    ~AtomicFileTest() override { fs::remove_all(m_folder); }

    // Reads raw bytes with no newline translation, so the comparisons can be exact.
    static std::string read(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }

    // Sorted so that comparisons do not depend on directory order. The list includes hidden
    // temporary files.
    [[nodiscard]] std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(m_folder)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path m_folder;
};

// The second write replaces an existing file. Afterwards only the target remains, with mode
// exactly owner read and write. Masking with perms::all drops any bits outside the permission set.
TEST_F(AtomicFileTest, ReplacesTheTargetReadableByTheUserAloneAndLeavesNoTemporary) {
    const auto target = m_folder / "controls";
    ASSERT_TRUE(replace_file_atomically(target, "old\n").ok());
    ASSERT_TRUE(replace_file_atomically(target, "new\n").ok());

    EXPECT_EQ(read(target), "new\n");
    EXPECT_EQ(names(), std::vector<std::string>{"controls"});
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// The decision goes by the file's permission bits, not by whether this process may write it:
// the tests run as root, whom no permission stops.
TEST_F(AtomicFileTest, AReadOnlyFileIsLeftAloneAndAWritableOneKeepsItsPermissions) {
    // The file is replaced only when its owner-write bit is set; group write alone is not enough.
    // In every case the permissions are left as they were.
    const struct {
        const char* name;
        fs::perms before;
        bool replaced;
    } cases[] = {
        {"read-only for all", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, false},
        {"readable by its owner alone", fs::perms::owner_read, false},
        {"only its group may write", fs::perms::owner_read | fs::perms::group_read | fs::perms::group_write,
         false},
        {"writable, readable by all",
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
         true},
        {"as the program writes it", fs::perms::owner_read | fs::perms::owner_write, true},
    };
    for (const auto& c : cases) {
        const auto target = m_folder / "controls";
        fs::remove(target);
        std::ofstream(target) << "old\n";
        // The permissions are set after the old bytes are written, so the setup write is never
        // refused.
        fs::permissions(target, c.before);

        const auto result = replace_file_atomically(target, "new\n");

        EXPECT_EQ(result.ok(), c.replaced) << c.name;
        EXPECT_EQ(read(target), c.replaced ? "new\n" : "old\n") << c.name;
        // A replaced file keeps its earlier mode. For example, owner read-write with group and
        // others read stays that way instead of becoming owner read-write only.
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, c.before) << c.name;
        EXPECT_EQ(names(), std::vector<std::string>{"controls"}) << c.name;
    }
}

TEST_F(AtomicFileTest, FailedRenameKeepsTheOldBytesAndRemovesTheTemporary) {
    // A folder in the target's place makes the rename fail after the temporary was written.
    const auto target = m_folder / "device-credential.bin";
    // A non-empty folder now occupies the target's path, so the rename over it cannot succeed.
    fs::create_directories(target / "occupied");

    const auto result = replace_file_atomically(target, "secret");

    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().text.find("Could not replace"), std::string::npos) << result.error().text;
    EXPECT_TRUE(fs::is_directory(target));
    // The temporary is removed after the failure, leaving only the folder.
    EXPECT_EQ(names(), std::vector<std::string>{"device-credential.bin"});
}

TEST_F(AtomicFileTest, TemporaryThatCannotBeCreatedLeavesTheTargetAlone) {
    // The target's parent does not exist, and the replacement does not create it; nothing appears
    // in the test folder.
    ASSERT_FALSE(replace_file_atomically(m_folder / "missing" / "reduced-effects", "0\n").ok());
    EXPECT_TRUE(names().empty());
}

TEST_F(AtomicFileTest, RemovesWhatADeadWriterLeftButNothingWhileAnotherWriterIsAtWork) {
    // These names have the form of temporaries left behind by a dead writer, one for each of two
    // different targets.
    for (const char* name : {".controls.Ab12Cd.tmp", ".reduced-effects.Ij56Kl.tmp"}) {
        std::ofstream(m_folder / name) << "half";
    }
    // Another writer at work holds the folder shared: its temporary file must stay.
    const int other_writer = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The shared lock is held on a separate descriptor. The replacement still succeeds while the
    // lock is held, but it removes no leftovers.
    ASSERT_EQ(::flock(other_writer, LOCK_SH), 0);
    ASSERT_TRUE(replace_file_atomically(m_folder / "controls", "new\n").ok());
    EXPECT_EQ(names(),
              (std::vector<std::string>{".controls.Ab12Cd.tmp", ".reduced-effects.Ij56Kl.tmp", "controls"}));
    ::close(other_writer);

    // Once the lock is released, the next write removes only the temporary for "controls"; the one
    // for "reduced-effects" belongs to another target and stays.
    ASSERT_TRUE(replace_file_atomically(m_folder / "controls", "newer\n").ok());
    EXPECT_EQ(names(), (std::vector<std::string>{".reduced-effects.Ij56Kl.tmp", "controls"}));
    EXPECT_EQ(read(m_folder / "controls"), "newer\n");
}

// Four writers run 200 rounds each; even-numbered writers write "0\n" and odd-numbered ones write
// "1\n". A single reader counts any other content, including an empty read, as torn. Writers
// working at the same time must not make one another fail.
TEST_F(AtomicFileTest, ConcurrentWritersAllSucceedAndReadersSeeOnlyWholeValues) {
    const auto target = m_folder / "reduced-effects";
    ASSERT_TRUE(replace_file_atomically(target, "0\n").ok());
    std::atomic<bool> writing{true};
    std::atomic<int> failures{0};
    std::atomic<int> torn_reads{0};
    std::vector<std::thread> writers;
    for (int writer = 0; writer < 4; ++writer) {
        writers.emplace_back([&, writer] {
            for (int round = 0; round < 200; ++round) {
                if (!replace_file_atomically(target, writer % 2 == 0 ? "0\n" : "1\n").ok()) {
                    ++failures;
                }
            }
        });
    }
    std::thread reader([&] {
        while (writing) {
            const auto bytes = read(target);
            if (bytes != "0\n" && bytes != "1\n") {
                ++torn_reads;
            }
        }
    });
    for (auto& writer : writers) {
        writer.join();
    }
    // The reader is stopped only after every writer has joined, so it reads throughout the whole
    // burst.
    writing = false;
    reader.join();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(torn_reads.load(), 0);
    EXPECT_EQ(names(), std::vector<std::string>{"reduced-effects"});
}

// A writer killed at any moment leaves the old or the new whole value, and the next write
// clears whatever temporary it left.
TEST_F(AtomicFileTest, AKilledWriterNeverTearsTheFile) {
    const auto target = m_folder / "reduced-effects";
    // The values are 4096 bytes long, so a file cut partway through a write would show up as
    // another length.
    const std::string old_value(4096, 'a');
    const std::string new_value(4096, 'b');
    ASSERT_TRUE(replace_file_atomically(target, old_value).ok());
    // The fixed seed 7 makes the delays of 0 to 3000 µs repeat on every run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> delay_us(0, 3000);
    for (int kill = 0; kill < 300; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                // Each child writes one value over and over; the value alternates with the parity
                // of the round, so both directions of change are exercised.
                static_cast<void>(replace_file_atomically(target, kill % 2 == 0 ? new_value : old_value));
            }
        }
        ::usleep(static_cast<useconds_t>(delay_us(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        const auto bytes = read(target);
        ASSERT_TRUE(bytes == old_value || bytes == new_value)
            << "after kill " << kill << ": " << bytes.size();
        // After each kill the folder holds at most the target plus one temporary, since each new
        // writer clears the temporary that the previous dead one left.
        ASSERT_LE(names().size(), 2U) << "temporaries pile up";
    }
    // A final write from this process must clear any remaining temporary.
    ASSERT_TRUE(replace_file_atomically(target, old_value).ok());
    EXPECT_EQ(names(), std::vector<std::string>{"reduced-effects"});
}

// The end of the process waits for a replacement under way: here one that waits for the folder,
// which a test holds as a writer from another process would.
TEST_F(AtomicFileTest, TheEndOfTheProcessCanWaitForAReplacementUnderWay) {
    const auto target = m_folder / "controls";
    // An exclusive lock on the folder, as a writer in another process would hold it, keeps the
    // writer thread's replacement from finishing.
    const int folder = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    std::atomic<bool> written = false;
    std::thread writer([&] { written = replace_file_atomically(target, "new").ok(); });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls with a zero timeout until it returns false, which shows a replacement is under way.
    // The 20-second cap keeps the loop from running forever.
    while (wait_for_file_replacements(std::chrono::nanoseconds(0)) &&
           std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // While the lock is held, a 50 ms wait returns false.
    EXPECT_FALSE(wait_for_file_replacements(std::chrono::milliseconds(50)));
    ASSERT_EQ(::flock(folder, LOCK_UN), 0);
    // After the unlock, the wait returns true once the writer has finished.
    EXPECT_TRUE(wait_for_file_replacements(std::chrono::seconds(20)));
    writer.join();
    ::close(folder);

    EXPECT_TRUE(written.load());
    EXPECT_EQ(read(target), "new");
    // With no replacement pending, even a zero timeout returns true.
    EXPECT_TRUE(wait_for_file_replacements(std::chrono::nanoseconds(0)));
}

TEST_F(AtomicFileTest, CreatesMissingFoldersWithTheirParents) {
    const auto folder = m_folder / "config" / "dev.pebblewick.app";
    // A second call on a folder that already exists also succeeds.
    ASSERT_TRUE(create_folders_durably(folder).ok());
    EXPECT_TRUE(fs::is_directory(folder));
    ASSERT_TRUE(create_folders_durably(folder).ok());

    std::ofstream(m_folder / "file") << "x";
    // Fails when a path component is a regular file.
    EXPECT_FALSE(create_folders_durably(m_folder / "file" / "below").ok());
}

} // namespace
} // namespace pebblewick
