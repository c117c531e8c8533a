/*
 * Tests the reduced-effects preference and the overlay commands that read it or report a renderer
 * failure. It covers loading the preference from a "reduced-effects" file in the preference folder
 * and toggling it. The tests build on OverlayTest and check outcomes through log entries (stderr,
 * check, emit, status), the control flags, the overlay state and the files on disk. Per these
 * tests, loading only reads: a value that is missing or "0" means off, while anything unreadable
 * or invalid means on and logs a diagnostic. A toggle writes "1\n" or "0\n", then updates the menu
 * check and emits an event.
 */
#include "bridge/command_registry.hpp"
#include "overlay/overlay_commands.hpp"
#include "overlay/overlay_status.hpp"
#include "overlay/overlay_worker.hpp"
#include "overlay/reduced_effects.hpp"
#include "overlay_test_support.hpp"

#include <fstream>
#include <sstream>

namespace pebblewick {
namespace {

using overlay::OverlayState;

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Sorted so that two listings compare equal whatever order the directory iterator yields. The
// tests use it to show that nothing was written.
std::vector<std::filesystem::path> tree(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> found;
    for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
        found.push_back(item.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

class OverlayEffectsTest : public testing::OverlayTest {
  protected:
    // The preference file sits directly in the folder that preference_folder returns.
    std::filesystem::path file() const { return m_folder / "reduced-effects"; }
};

struct PreferenceCase {
    std::string description;
    // Null: no file at all.
    const char* content;
    bool reduced;
    std::string diagnostic;
};

std::vector<PreferenceCase> preference_cases() {
    // The shared diagnostic for any content other than a single 0 or 1 surrounded by whitespace.
    const std::string invalid = "stderr Could not read effects preference: Invalid effects preference";
    return {
        {"missing", nullptr, false, ""},
        {"on", "1", true, ""},
        {"off", "0", false, ""},
        {"as_written_on", "1\n", true, ""},
        {"padded_on", "1\n   ", true, ""},
        {"padded_off", " \t0\r\n", false, ""},
        {"word", "yes", true, invalid},
        {"empty", "", true, invalid},
        {"blank", " \n", true, invalid},
        {"two_values", "1\n0\n", true, invalid},
        {"not_utf8", "\xff", true,
         "stderr Could not read effects preference: stream did not contain valid UTF-8"},
    };
}

class PreferenceTest : public OverlayEffectsTest, public ::testing::WithParamInterface<PreferenceCase> {};

TEST_P(PreferenceTest, FirstLoadSetsTellsAndNeverWrites) {
    std::filesystem::create_directories(m_folder);
    if (GetParam().content != nullptr) {
        write_file(file(), GetParam().content);
    }
    // The snapshot is taken of the parent folder so that writes beside the preference folder are
    // also caught.
    const auto before = tree(m_folder.parent_path());

    // Loading returns ok even for invalid content; the problem is only reported on stderr.
    ASSERT_TRUE(overlay::load_reduced_effects(m_overlay).ok());

    const std::string value = GetParam().reduced ? "true" : "false";
    EXPECT_EQ(m_overlay.control.reduced_effects.load(), GetParam().reduced);
    EXPECT_EQ(entries_starting("stderr"), GetParam().diagnostic.empty() ? std::vector<std::string>{}
                                                                        : std::vector{GetParam().diagnostic});
    // Only the last check entry is compared, since it is the menu's final state.
    EXPECT_EQ(entries_starting("check ").back(), "check reduce-effects " + value);
    EXPECT_EQ(entries_starting("emit "), std::vector<std::string>{"emit * overlay-effects-changed " + value});
    EXPECT_EQ(tree(m_folder.parent_path()), before);
}

INSTANTIATE_TEST_SUITE_P(Overlay, PreferenceTest, ::testing::ValuesIn(preference_cases()),
                         [](const auto& row) { return row.param.description; });

// A regular file where a folder is expected makes the path fail with "Not a directory", and the
// flag falls back to on.
TEST_F(OverlayEffectsTest, UnresolvableOrUnreadablePlaceMeansOn) {
    write_file(m_folder.parent_path() / "not-a-folder", "x");
    m_overlay.settings.preference_folder = [this]() -> Result<std::filesystem::path> {
        return m_folder.parent_path() / "not-a-folder" / "dev.pebblewick.app";
    };
    ASSERT_TRUE(overlay::load_reduced_effects(m_overlay).ok());
    EXPECT_TRUE(m_overlay.control.reduced_effects);
    EXPECT_EQ(entries_starting("stderr"),
              std::vector<std::string>{"stderr Could not read effects preference: Not a directory"});
}

// Opening a FIFO for reading waits for a writer that never comes, and the overlay worker would
// hold its lock for good.
TEST_F(OverlayEffectsTest, SomethingOtherThanAFileInItsPlaceMeansOnAndNeverBlocks) {
    std::filesystem::create_directories(m_folder);
    // Creates a FIFO under the preference file's name. The load must refuse it as not a regular
    // file rather than open it.
    ASSERT_EQ(::mkfifo((m_folder / "reduced-effects").c_str(), 0600), 0);
    ASSERT_TRUE(overlay::load_reduced_effects(m_overlay).ok());
    EXPECT_TRUE(m_overlay.control.reduced_effects);
    EXPECT_EQ(entries_starting("stderr"),
              std::vector<std::string>{"stderr Could not read effects preference: not a regular file"});
}

TEST_F(OverlayEffectsTest, LoadsOncePerProcessEvenAfterAFailure) {
    // The menu check of the first load fails, so that load fails. The second call still returns ok
    // and emits nothing, showing the failed attempt counted as the one load.
    m_log.fail("check reduce-effects false");
    EXPECT_FALSE(overlay::load_reduced_effects(m_overlay).ok());
    write_file(file().parent_path().parent_path() / "unused", "");
    EXPECT_TRUE(overlay::load_reduced_effects(m_overlay).ok());
    EXPECT_TRUE(entries_starting("emit ").empty());
}

TEST_F(OverlayEffectsTest, TwoTogglesWriteOnThenOffWithTheirEventsInOrder) {
    overlay::toggle_reduced_effects(m_overlay);
    EXPECT_EQ(read_file(file()), "1\n");
    overlay::toggle_reduced_effects(m_overlay);
    EXPECT_EQ(read_file(file()), "0\n");

    // Three events for two toggles: the leading false entries come before the two toggles' own
    // entries.
    EXPECT_EQ(entries_starting("emit "), (std::vector<std::string>{"emit * overlay-effects-changed false",
                                                                   "emit * overlay-effects-changed true",
                                                                   "emit * overlay-effects-changed false"}));
    EXPECT_EQ(entries_starting("check "),
              (std::vector<std::string>{"check reduce-effects false", "check reduce-effects true",
                                        "check reduce-effects false"}));
    EXPECT_FALSE(m_overlay.control.reduced_effects);
    // Only the preference file exists in the folder afterwards; toggling leaves nothing else
    // behind.
    EXPECT_EQ(tree(m_folder), std::vector<std::filesystem::path>{file()});
}

TEST_F(OverlayEffectsTest, WriteFailureKeepsTheFlagAndStopsTheOverlay) {
    // Permissions cannot stop root, a regular file in place of the folder can.
    write_file(m_folder, "in the way");
    // The overlay is shown first so the test can see the write failure stop and unmap it.
    overlay::request_overlay_visibility(m_overlay, overlay::Visibility::shown);
    run_next();
    ASSERT_EQ(state(), OverlayState::shown);
    ASSERT_TRUE(m_surface.mapped("overlay"));

    // The toggle runs on another thread while finish serves the main thread, so any main-thread
    // work the stop needs can run.
    auto toggle = on_pool([this] { overlay::toggle_reduced_effects(m_overlay); });
    finish(toggle);

    // The flag keeps its loaded value, the menu check returns to true, and only the load's event
    // was sent. The file in the folder's place is left untouched.
    EXPECT_TRUE(m_overlay.control.reduced_effects);
    EXPECT_EQ(entries_starting("check ").back(), "check reduce-effects true");
    EXPECT_EQ(entries_starting("emit * overlay-effects-changed").size(), 1U);
    EXPECT_EQ(state(), OverlayState::stopped);
    EXPECT_FALSE(m_surface.mapped("overlay"));
    EXPECT_EQ(entries_starting("stderr Overlay suspended: ").size(), 1U);
    EXPECT_EQ(entries_starting("status ").back(), "status " + std::string(overlay::status::stopped));
    EXPECT_EQ(read_file(m_folder), "in the way");
}

TEST_F(OverlayEffectsTest, MenuThatCannotBeRestoredIsReported) {
    std::filesystem::create_directories(m_folder);
    overlay::toggle_reduced_effects(m_overlay);
    // Both check values fail from here on. The second toggle still writes "0\n" and clears the
    // flag, but neither the new check nor the restore can be applied, so both messages are logged.
    m_log.fail("check reduce-effects false");
    m_log.fail("check reduce-effects true");
    overlay::toggle_reduced_effects(m_overlay);

    EXPECT_EQ(read_file(file()), "0\n");
    EXPECT_FALSE(m_overlay.control.reduced_effects);
    EXPECT_TRUE(logged("stderr Could not restore effects menu: reduce-effects item failed"));
    EXPECT_TRUE(logged("stderr Overlay suspended: reduce-effects item failed"));
}

class OverlayCommandsTest : public OverlayEffectsTest {
  protected:
    OverlayCommandsTest() { EXPECT_TRUE(overlay::add_overlay_commands(m_commands, m_overlay).ok()); }

    // Looks up the command, prepares it with a Caller labelled as the window `label`, and runs the
    // prepared callable. A missing command or a failed prepare shows up as an EXPECT failure.
    CommandResult call(std::string_view name, std::string label) {
        const auto* entry = m_commands.find(name);
        EXPECT_NE(entry, nullptr);
        auto arguments = nlohmann::json::object();
        auto prepared = entry->prepare(Caller{std::move(label)}, arguments);
        EXPECT_TRUE(prepared.ok());
        return prepared.value()();
    }
    // Runs the spawned show to its end, then clears the log so each test sees only its own
    // entries.
    void show() {
        overlay::request_overlay_visibility(m_overlay, overlay::Visibility::shown);
        run_next();
        m_log.clear();
    }

    CommandRegistry m_commands;
};

TEST_F(OverlayCommandsTest, ReadersAnswerTheFlagToTheirOwnWindowOnly) {
    const auto overlay_answer = call("overlay_reduced_effects", "overlay");
    ASSERT_TRUE(overlay_answer.ok());
    EXPECT_EQ(overlay_answer.value(), nlohmann::json(true));
    // Changes the flag directly to show that the preview command reads its live value.
    m_overlay.control.reduced_effects = false;
    const auto preview_answer = call("preview_reduced_effects", "main");
    ASSERT_TRUE(preview_answer.ok());
    EXPECT_EQ(preview_answer.value(), nlohmann::json(false));

    // Calls from the wrong window are refused without touching renderer_failed or logging
    // anything.
    EXPECT_EQ(call("overlay_reduced_effects", "main").code().text(), "OVERLAY_ONLY");
    EXPECT_EQ(call("preview_reduced_effects", "overlay").code().text(), "MAIN_ONLY");
    EXPECT_EQ(call("overlay_renderer_failed", "main").code().text(), "OVERLAY_ONLY");
    EXPECT_FALSE(m_overlay.control.renderer_failed);
    EXPECT_TRUE(m_log.entries().empty());
}

TEST_F(OverlayCommandsTest, RendererFailureStopsAndHidesTheOverlay) {
    show();
    const auto answer = call("overlay_renderer_failed", "overlay");
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.value(), nlohmann::json(nullptr));
    // Drag regions are cleared before the window is hidden.
    EXPECT_EQ(m_log.entries(), (std::vector<std::string>{"clear drag regions", "window overlay hide"}));
    EXPECT_TRUE(m_overlay.control.renderer_failed);
    EXPECT_EQ(state(), OverlayState::stopped);
    // A stop leaves one blocking task queued on the held pool.
    EXPECT_EQ(m_pool.waiting(), 1U);
}

TEST_F(OverlayCommandsTest, RendererFailureWhileExitingOnlyHidesTheWindow) {
    show();
    m_overlay.control.overlay_state = OverlayState::exiting;
    const auto answer = call("overlay_renderer_failed", "overlay");
    ASSERT_TRUE(answer.ok());
    EXPECT_TRUE(logged("window overlay hide"));
    // While exiting, the state is left as is and nothing is queued; the window is only hidden.
    EXPECT_EQ(state(), OverlayState::exiting);
    EXPECT_EQ(m_pool.waiting(), 0U);
}

TEST_F(OverlayCommandsTest, RendererFailureThatCannotHideStillStops) {
    show();
    m_log.fail("window overlay hide");
    // The hide failure is reported to the caller as OVERLAY_HIDE_FAILED. The stop still happens,
    // and nothing is written to stderr.
    EXPECT_EQ(call("overlay_renderer_failed", "overlay").code().text(), "OVERLAY_HIDE_FAILED");
    EXPECT_TRUE(m_overlay.control.renderer_failed);
    EXPECT_EQ(state(), OverlayState::stopped);
    EXPECT_EQ(m_pool.waiting(), 1U);
    EXPECT_TRUE(entries_starting("stderr").empty());
}

} // namespace
} // namespace pebblewick
