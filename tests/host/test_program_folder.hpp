#pragma once

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace pebblewick::testing {

// A program folder of the running test's own under the temporary folder, named after the test so
// that parallel and repeated runs never share one. Only its parent exists at first; both go with
// the object.
class TestProgramFolder {
  public:
    explicit TestProgramFolder(std::string_view prefix) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '-');
        m_path = std::filesystem::temp_directory_path() / (std::string(prefix) + std::to_string(::getpid())) /
                 name / "dev.pebblewick.app";
        std::filesystem::remove_all(m_path.parent_path());
        std::filesystem::create_directories(m_path.parent_path());
    }
    TestProgramFolder(const TestProgramFolder&) = delete;
    TestProgramFolder& operator=(const TestProgramFolder&) = delete;
    ~TestProgramFolder() { std::filesystem::remove_all(m_path.parent_path()); }

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

} // namespace pebblewick::testing
