#pragma once

#include "records/control_settings.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace pebblewick::testing {

// What stands where the controls file belongs.
enum class ControlsPlace { missing, file, folder, fifo };

// A program folder of the test's own under the temporary folder, removed with the test.
class ControlsFolderTest : public ::testing::Test {
  protected:
    ControlsFolderTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '-');
        m_folder = std::filesystem::temp_directory_path() /
                   ("pebblewick-controls-" + std::to_string(::getpid())) / name / "dev.pebblewick.app";
        std::filesystem::remove_all(m_folder.parent_path());
        std::filesystem::create_directories(m_folder);
    }
    ~ControlsFolderTest() override { std::filesystem::remove_all(m_folder.parent_path()); }

    [[nodiscard]] std::filesystem::path file() const { return m_folder / "controls"; }

    void place(ControlsPlace place, std::string_view bytes = {}) {
        switch (place) {
        case ControlsPlace::missing:
            break;
        case ControlsPlace::file:
            std::ofstream(file(), std::ios::binary) << bytes;
            break;
        case ControlsPlace::folder:
            std::filesystem::create_directory(file());
            break;
        case ControlsPlace::fifo:
            ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
            break;
        }
    }

    std::filesystem::path m_folder;
};

inline controls::ControlSettings wasd_settings() {
    return {.keys = {"KeyW", "KeyA", "KeyS", "KeyD", "KeyJ", "KeyK"}, .toggle = "Alt+Shift+F12"};
}

inline constexpr std::string_view wasd_file = "up=KeyW\nleft=KeyA\ndown=KeyS\nright=KeyD\n"
                                              "melee=KeyJ\nstone=KeyK\ntoggle=Alt+Shift+F12\n";

} // namespace pebblewick::testing
