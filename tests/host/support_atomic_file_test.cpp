#include "support/atomic_file.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace pebblewick {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
  protected:
    AtomicFileTest()
        : m_folder(fs::temp_directory_path() / ("pebblewick-atomic-" + std::to_string(::getpid()))) {
        fs::create_directories(m_folder);
    }
    ~AtomicFileTest() override { fs::remove_all(m_folder); }

    static std::string read(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }

    fs::path m_folder;
};

TEST_F(AtomicFileTest, ReplacesTheTargetAndLeavesNoTemporary) {
    const auto target = m_folder / "controls";
    const auto temporary = m_folder / "controls.tmp";
    ASSERT_TRUE(replace_file_atomically(target, temporary, "old\n").ok());
    ASSERT_TRUE(replace_file_atomically(target, temporary, "new\n").ok());

    EXPECT_EQ(read(target), "new\n");
    EXPECT_FALSE(fs::exists(temporary));
}

TEST_F(AtomicFileTest, FailedRenameKeepsTheOldBytesAndRemovesTheTemporary) {
    // A folder in the target's place makes the rename fail after the temporary was written.
    const auto target = m_folder / "device-credential.bin";
    const auto temporary = m_folder / "device-credential.tmp";
    fs::create_directories(target / "occupied");

    const auto result = replace_file_atomically(target, temporary, "secret");

    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().text.find("Could not replace"), std::string::npos) << result.error().text;
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_FALSE(fs::exists(temporary));
}

TEST_F(AtomicFileTest, TemporaryThatCannotBeCreatedLeavesTheTargetAlone) {
    const auto target = m_folder / "reduced-effects";
    ASSERT_TRUE(replace_file_atomically(target, m_folder / "reduced-effects.tmp", "1\n").ok());

    const auto result = replace_file_atomically(target, m_folder / "missing" / "reduced-effects.tmp", "0\n");

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(read(target), "1\n");
}

} // namespace
} // namespace pebblewick
