/*
 * Shared fixture and sample data for the controls tests. Each test gets its own program folder and
 * can put a file, a folder or a named pipe where the controls file belongs.
 */
#pragma once

#include "records/control_settings.hpp"
#include "test_program_folder.hpp"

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
    ControlsFolderTest() { std::filesystem::create_directories(m_folder); }

    [[nodiscard]] std::filesystem::path file() const { return m_folder / "controls"; }

    // missing leaves the path empty. The file is written in binary so the bytes land unchanged.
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
            // An ASSERT inside this void helper ends only place(), not the test.
            ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
            break;
        }
    }

    TestProgramFolder m_home{"pebblewick-controls-"};
    // Initialized from m_home, which is declared first and so built first.
    std::filesystem::path m_folder = m_home.path();
};

inline controls::ControlSettings wasd_settings() {
    return {.keys = {"KeyW", "KeyA", "KeyS", "KeyD", "KeyJ", "KeyK"}, .toggle = "Alt+Shift+F12"};
}

// The file form of wasd_settings(): one line per action in key order, then the toggle.
inline constexpr std::string_view wasd_file = "up=KeyW\nleft=KeyA\ndown=KeyS\nright=KeyD\n"
                                              "melee=KeyJ\nstone=KeyK\ntoggle=Alt+Shift+F12\n";

} // namespace pebblewick::testing
