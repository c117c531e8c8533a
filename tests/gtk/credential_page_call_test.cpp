#include "bridge/access_table.hpp"
#include "common/released_memory_watch.hpp"
#include "credential/credential_commands.hpp"
#include "gtk_test_support.hpp"
#include "platform/fake/fake_diagnostics.hpp"
#include "platform/gtk/sealed_box.hpp"
#include "program_bridge_support.hpp"
#include "support/task_pool.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace pebblewick {
namespace {

using gtk::testing_support::program_bridge;
using gtk::testing_support::pump_until;
using gtk::testing_support::remove_test_folder;
using gtk::testing_support::TestHost;
using nlohmann::json;

constexpr std::string_view watched_secret = "Vb6_Hx1-Qe8Tn3Wk5Rj9Lm2Zc7Fs4Gy0Pd-Uu_Oa5Ie1";

const char* const credential_page = R"(<!doctype html><html><head>
<script type="module" src="/credential.js"></script></head><body></body></html>)";

// The page stores a map and reads it back as the room session does. The secret is put together
// here, so that the page's own text never holds it whole; only whether the map came back whole is
// reported, so that no report carries it either.
const char* const credential_script = R"(
const host = window.__PEBBLEWICK_HOST__;
const secret = ["Vb6_Hx1", "Qe8Tn3Wk5Rj9Lm2Zc7Fs4Gy0Pd", "Uu_Oa5Ie1"].join("-");
const map = JSON.stringify({ "https://watch.example": { deviceId: "5c6d7e8f-9a0b-4c1d-8e2f-3a4b5c6d7e8f", secret } });
await host.invoke("credential_write", { credential: map });
const stored = await host.invoke("credential_read");
await host.invoke("report", { same: stored === map });
)";

// The program's sealing, with a key of the test's own in place of the keyring's.
class TestKeyProtection final : public platform::DataProtection {
  public:
    Result<SecretBytes> protect(std::span<const unsigned char> plain) override {
        return gtk::seal_bytes(m_key, plain);
    }
    Result<SecretBytes> unprotect(std::span<const unsigned char> sealed) override {
        return gtk::open_bytes(m_key, sealed);
    }

  private:
    SecretBytes m_key = gtk::make_sealing_key().value();
};

// The program's command bridge and credential commands in front of a real web view.
class CredentialPageCall : public ::testing::Test {
  protected:
    CredentialPageCall() {
        EXPECT_TRUE(credential::add_credential_commands(m_commands, m_store).ok());
        EXPECT_TRUE(m_commands
                        .add(
                            {"report", WindowLabel::main, Runs::main_thread},
                            [this](const Caller&, bool same) -> CommandResult {
                                m_same = same;
                                return json(nullptr);
                            },
                            arguments::Bool{"same"})
                        .ok());
    }
    ~CredentialPageCall() override { remove_test_folder(m_folder); }

    std::filesystem::path m_folder =
        std::filesystem::temp_directory_path() / ("pebblewick-credential-call-" + std::to_string(::getpid()));
    AccessTable m_access{
        {{"credential_write", {"main"}}, {"credential_read", {"main"}}, {"report", {"main"}}}};
    CommandRegistry m_commands;
    TaskPool m_pool{"task runtime", 2};
    TaskPool m_blocking{"blocking", 2};
    TestKeyProtection m_protection;
    fake::FakeLog m_lines;
    fake::FakeDiagnostics m_diagnostics{m_lines};
    credential::CredentialStore m_store{
        .protection = m_protection,
        .diagnostics = m_diagnostics,
        .spawn_blocking = [this](std::function<void()> task) { m_blocking.spawn(std::move(task)); },
        .data_folder = [this]() -> Result<std::filesystem::path> { return m_folder; },
        .write_lock = {},
    };
    std::optional<bool> m_same;
    TestHost m_host{{{"/credential.html", credential_page}, {"/credential.js", credential_script}},
                    program_bridge(m_access, m_commands, m_pool)};
};

// Every buffer of the host that held the credential on its way from the page and back is zeroed
// before it is released: the message text the web view handed over, its readings, the decoded
// text, the answer and the reply.
TEST_F(CredentialPageCall, ReleasesNoBufferHoldingTheCredential) {
    if (!testing::ReleasedMemoryWatch::available) {
        GTEST_SKIP() << "a sanitizer owns the released memory";
    }
    testing::ReleasedMemoryWatch watch{std::string(watched_secret)};
    m_host.open("main", "credential.html");
    ASSERT_TRUE(pump_until([this] { return m_same.has_value(); }));
    // Until the replies the main loop carries have been handed over and let go.
    pump_until([] { return false; }, std::chrono::milliseconds(200));
    watch.stop();

    EXPECT_EQ(m_same, true);
    EXPECT_TRUE(std::filesystem::exists(m_folder / "device-credential.bin"));
    EXPECT_EQ(watch.blocks_holding_text(), 0U);
}

} // namespace
} // namespace pebblewick
