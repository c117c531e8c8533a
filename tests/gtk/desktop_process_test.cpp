/*
 * Checks cpu_painting_wanted against a table of cases, each pairing a user choice (absent or a
 * string) with whether a GPU render node is present; only the row with neither a choice nor a
 * render node expects CPU painting.
 */
#include "platform/gtk/desktop_process.hpp"

#include <gtest/gtest.h>
#include <string>

namespace pebblewick::gtk {
namespace {

// One table row; its description also names the generated test, so it may hold only letters,
// digits and underscores.
struct PaintingCase {
    std::string description;
    const char* user_choice;
    bool has_render_node;
    bool cpu_painting;
};

class CpuPainting : public ::testing::TestWithParam<PaintingCase> {};

TEST_P(CpuPainting, OnlyWithoutAGpuAndWithoutTheUsersOwnChoice) {
    EXPECT_EQ(cpu_painting_wanted(GetParam().user_choice, GetParam().has_render_node),
              GetParam().cpu_painting);
}

// The last lambda names each instance after its row, as in
// DesktopProcess/CpuPainting.OnlyWithoutAGpuAndWithoutTheUsersOwnChoice/gpu.
INSTANTIATE_TEST_SUITE_P(DesktopProcess, CpuPainting,
                         ::testing::ValuesIn(std::vector<PaintingCase>{
                             {"no_gpu_no_choice", nullptr, false, true},
                             {"gpu", nullptr, true, false},
                             {"user_chose_gpu_painting", "0", false, false},
                             {"user_chose_cpu_painting_with_a_gpu", "1", true, false},
                         }),
                         [](const auto& row) { return row.param.description; });

} // namespace
} // namespace pebblewick::gtk
