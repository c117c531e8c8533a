/*
 * Forks a child that saves two sets of control settings and the reduced-effects flag in an endless
 * loop, kills it with SIGKILL after a random delay, then reads both preference files back. The
 * fixture builds a Controls on a fake application and points its preference folder at the test
 * folder, so saving and reading resolve to the same files. Each of the 150 rounds kills a new
 * child; the fixed seed makes the delay sequence the same on every run.
 */
#include "controls/controls.hpp"
#include "controls/controls_path.hpp"
#include "controls/read_controls.hpp"
#include "controls/save_controls.hpp"
#include "controls_test_support.hpp"
#include "overlay/effects_preference.hpp"
#include "platform/fake/fake_application.hpp"

#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace pebblewick {
namespace {

using controls::ControlSettings;

// The program's two preference writers, as a burst of saves that the user's kill -9 cuts
// anywhere: each file is left whole, old or new, and reads back without a complaint.
class PreferenceFilesKillTest : public testing::ControlsFolderTest {
  protected:
    // Runs only in the forked child and never returns, so the child ends only when the parent
    // kills it. The results are thrown away because the check is on what the files hold
    // afterwards, not on each save.
    [[noreturn]] void write_forever() {
        for (bool flip = false;; flip = !flip) {
            // flip starts false, so the first pass saves m_second with the effects flag off, and
            // the next saves m_first with it on.
            static_cast<void>(controls::save_controls(m_controls, flip ? m_first : m_second));
            static_cast<void>(overlay::write_effects_preference(m_folder, flip));
        }
    }

    fake::FakeLog m_log;
    fake::FakeApplication m_app{m_log};
    controls::ControlState m_state;
    local_game::LocalSession m_session;
    // spawn_blocking drops its work, and preference_folder returns the folder inherited from
    // ControlsFolderTest.
    controls::Controls m_controls{
        .app = m_app,
        .events = m_app.events(),
        .state = m_state,
        .session = m_session,
        .spawn_blocking = [](std::function<void()>) {},
        .preference_folder = [this]() -> Result<std::filesystem::path> { return m_folder; },
        .neighbours = {},
    };
    // After any kill, the controls file must read back equal to one of these two settings.
    ControlSettings m_first = testing::wasd_settings();
    ControlSettings m_second = controls::default_controls();
};

TEST_F(PreferenceFilesKillTest, AKillDuringABurstOfSavesLeavesWholeFiles) {
    // Delays run from 0 to 4000 µs, so some kills land before the child's first save has finished.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> delay_us(0, 4000);
    for (int kill = 0; kill < 150; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            write_forever();
        }
        ::usleep(static_cast<useconds_t>(delay_us(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        const auto path = controls::controls_path(m_controls);
        // The controls file may not exist yet if the kill came before any save completed; in that
        // case only the effects preference is checked.
        if (std::filesystem::exists(path.value())) {
            const auto read = controls::read_controls(path);
            ASSERT_FALSE(read.diagnostic.has_value()) << "after kill " << kill << ": " << *read.diagnostic;
            ASSERT_TRUE(read.settings == m_first || read.settings == m_second) << "after kill " << kill;
        }
        // This is asserted without checking that the file exists, so a missing effects file must
        // also read back as ok.
        const auto reduced = overlay::read_effects_preference(m_folder);
        ASSERT_TRUE(reduced.ok()) << "after kill " << kill << ": " << reduced.error().text;
    }
}

} // namespace
} // namespace pebblewick
