#include "bridge/access_table.hpp"
#include "bridge/dispatch_command.hpp"
#include "common/credential_samples.hpp"
#include "credential/credential_commands.hpp"
#include "platform/fake/fake_diagnostics.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/gtk_diagnostics.hpp"
#include "platform/gtk/sealed_box.hpp"
#include "platform/gtk/secret_data_protection.hpp"
#include "support/task_pool.hpp"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <iterator>
#include <libsecret/secret.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace pebblewick {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using testing::read_bytes;
using testing::rejection;
using testing::sample_map;

fs::path fresh_folder(const fs::path& folder) {
    fs::remove_all(folder);
    return folder;
}

// A Secret Service of the test's own on the private session bus: gnome-keyring with a fresh
// login keyring, unlocked with a password given on standard input, so nothing ever prompts.
// Started without the password, it has no login keyring and so no default one, as the keyring
// a desktop session starts on demand.
class TestKeyring {
  public:
    enum class Login { unlocked, absent };

    explicit TestKeyring(const fs::path& folder, Login login = Login::unlocked) {
        std::vector<const char*> command{PEBBLEWICK_PRIVATE_KEYRING};
        if (login == Login::absent) {
            command.push_back("--no-login");
        }
        command.push_back(folder.c_str());
        command.push_back(nullptr);
        // What goes wrong, the script and the daemon say on standard error, shown with the test's.
        GError* failure = nullptr;
        m_service.reset(g_subprocess_newv(
            command.data(),
            static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE),
            &failure));
        const gtk::GErrorPtr owned_failure(failure);
        EXPECT_TRUE(m_service) << (failure != nullptr ? failure->message : "");
        if (!m_service) {
            return;
        }
        GOutputStream* input = g_subprocess_get_stdin_pipe(m_service.get());
        if (login == Login::unlocked) {
            EXPECT_TRUE(g_output_stream_write_all(input, "test", 4, nullptr, nullptr, nullptr));
        }
        EXPECT_TRUE(g_output_stream_close(input, nullptr, nullptr));
        // The script answers within its own deadline: "ready", or the end of its output.
        const gtk::GObjectPtr<GDataInputStream> output(
            g_data_input_stream_new(g_subprocess_get_stdout_pipe(m_service.get())));
        const gtk::GCharPtr line(g_data_input_stream_read_line(output.get(), nullptr, nullptr, nullptr));
        EXPECT_STREQ(line.get(), "ready") << "the keyring never started";
    }
    TestKeyring(const TestKeyring&) = delete;
    TestKeyring& operator=(const TestKeyring&) = delete;
    // The script ends once the service has left the session bus.
    ~TestKeyring() {
        if (m_service) {
            g_subprocess_send_signal(m_service.get(), SIGTERM);
            static_cast<void>(g_subprocess_wait(m_service.get(), nullptr, nullptr));
        }
    }

    // Locks the default keyring, as a screen lock or the user would.
    static void lock_default() {
        GError* failure = nullptr;
        const gtk::GObjectPtr<SecretService> service(
            secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, nullptr, &failure));
        ASSERT_TRUE(service);
        const gtk::GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
            service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &failure));
        ASSERT_TRUE(collection);
        GList* objects = g_list_append(nullptr, collection.get());
        const auto locked = secret_service_lock_sync(service.get(), objects, nullptr, nullptr, &failure);
        g_list_free(objects);
        ASSERT_GE(locked, 1);
    }

  private:
    gtk::GObjectPtr<GSubprocess> m_service;
};

// Replaces the key the first protection stored with `value`, as a damaged keyring would hold it.
void replace_stored_key(const char* value) {
    GError* failure = nullptr;
    const bool stored = secret_password_store_sync(
        &gtk::data_protection_key_schema, SECRET_COLLECTION_DEFAULT, "damaged key", value, nullptr, &failure,
        "purpose", gtk::data_protection_key_purpose, nullptr);
    const gtk::GErrorPtr owned_failure(failure);
    ASSERT_TRUE(stored) << (failure != nullptr ? failure->message : "");
}

// The lines the store wrote about its failures since the last time they were taken.
std::vector<std::string> taken(fake::FakeLog& log) {
    auto lines = log.entries();
    log.clear();
    return lines;
}

const std::string protect_line = "stderr Could not protect the device credential: ";
const std::string unprotect_line = "stderr Could not read the protected device credential: ";

class RecordedReply final : public platform::CommandReply {
  public:
    explicit RecordedReply(std::promise<std::string>& answer) : m_answer(answer) {}
    void resolve(std::string json_value) override { m_answer.set_value(std::move(json_value)); }
    void reject(std::string json_value) override { m_answer.set_value(std::move(json_value)); }

  private:
    std::promise<std::string>& m_answer;
};

// The credential commands behind the program's bridge, on the real data protection of this
// desktop, storing into a folder of the test's own.
class CredentialKeyring : public ::testing::Test {
  protected:
    CredentialKeyring() { EXPECT_TRUE(credential::add_credential_commands(m_commands, m_store).ok()); }
    ~CredentialKeyring() override { fs::remove_all(m_root); }

    std::string call(const std::string& label, const std::string& name, const std::string& raw_args) {
        std::promise<std::string> answer;
        auto result = answer.get_future();
        dispatch_command(
            CommandBridge{.access = m_access,
                          .commands = m_commands,
                          .task_runtime = m_pool,
                          .diagnostics = m_diagnostics},
            platform::PageMessage{.label = label,
                                  .text = json{{"command", name}, {"args", json::parse(raw_args)}}.dump()},
            std::make_unique<RecordedReply>(answer));
        return result.get();
    }
    std::string write(std::string_view text, const std::string& label = "main") {
        return call(label, "credential_write", json{{"credential", text}}.dump());
    }
    std::string read(const std::string& label = "main") { return call(label, "credential_read", "{}"); }

    void place(std::string_view bytes) {
        fs::create_directories(m_folder);
        std::ofstream(file(), std::ios::binary) << bytes;
    }
    [[nodiscard]] fs::path file() const { return m_folder / "device-credential.bin"; }

    class NoDiagnostics final : public platform::Diagnostics {
      public:
        void write_line(std::string) override {}
    };

    // Emptied before the keyring starts in it.
    fs::path m_root =
        fresh_folder(fs::temp_directory_path() / ("pebblewick-keyring-" + std::to_string(::getpid())));
    fs::path m_folder = m_root / "data" / "dev.pebblewick.app";
    TestKeyring m_keyring{m_root / "keyring"};
    gtk::SecretDataProtection m_protection;
    fake::FakeLog m_log;
    fake::FakeDiagnostics m_lines{m_log};
    TaskPool m_pool{"task runtime", 4};
    TaskPool m_blocking{"blocking", 4};
    credential::CredentialStore m_store{
        .protection = m_protection,
        .diagnostics = m_lines,
        .spawn_blocking = [this](std::function<void()> task) { m_blocking.spawn(std::move(task)); },
        .data_folder = [this]() -> Result<fs::path> { return m_folder; },
        .write_lock = {},
    };
    CommandRegistry m_commands;
    // Granted to every window, so that the commands' own guard answers the other windows.
    AccessTable m_access{{{"credential_read", {"main", "overlay", "chat"}},
                          {"credential_write", {"main", "overlay", "chat"}}}};
    NoDiagnostics m_diagnostics;
};

TEST_F(CredentialKeyring, StoresTheTextProtectedAndReadsItBack) {
    EXPECT_EQ(read(), "null");
    ASSERT_EQ(write(sample_map), "null");

    EXPECT_EQ(read(), json(sample_map).dump());
    const auto stored = read_bytes(file());
    EXPECT_EQ(stored.find("deviceId"), std::string::npos);
    EXPECT_EQ(stored.find("q7Zk_3"), std::string::npos);
    EXPECT_FALSE(fs::exists(m_folder / "device-credential.tmp"));

    // A second program start finds the same key in the keyring.
    gtk::SecretDataProtection later;
    credential::CredentialStore later_store{.protection = later,
                                            .diagnostics = m_lines,
                                            .spawn_blocking = m_store.spawn_blocking,
                                            .data_folder = m_store.data_folder,
                                            .write_lock = {}};
    EXPECT_EQ(credential::credential_read(later_store).value(), json(sample_map));
    EXPECT_EQ(taken(m_log), std::vector<std::string>{});
}

// Without a key yet, an unprotect fails; a file over the limit is refused before that.
TEST_F(CredentialKeyring, RefusesAFileOver16384BytesWithoutUnprotectingIt) {
    place(std::string(16385, 'x'));
    EXPECT_EQ(read(), rejection("INVALID_CREDENTIAL"));
    EXPECT_EQ(taken(m_log), std::vector<std::string>{});
    place(std::string(16384, 'x'));
    EXPECT_EQ(read(), rejection("CREDENTIAL_PROTECTION_FAILED"));
    EXPECT_EQ(taken(m_log), std::vector<std::string>{unprotect_line +
                                                     "the keyring holds no key for the device credential"});
}

TEST_F(CredentialKeyring, RefusesAFileProtectedByAnotherKey) {
    ASSERT_EQ(write(sample_map), "null");
    auto other_key = gtk::make_sealing_key();
    ASSERT_TRUE(other_key.ok());
    auto sealed = gtk::seal_bytes(
        other_key.value(), {reinterpret_cast<const unsigned char*>(sample_map.data()), sample_map.size()});
    ASSERT_TRUE(sealed.ok());
    place({reinterpret_cast<const char*>(sealed.value().data()), sealed.value().size()});
    EXPECT_EQ(read(), rejection("CREDENTIAL_PROTECTION_FAILED"));

    auto changed = read_bytes(file());
    changed.back() = static_cast<char>(changed.back() ^ 1);
    place(changed);
    EXPECT_EQ(read(), rejection("CREDENTIAL_PROTECTION_FAILED"));
    const auto refused =
        unprotect_line + "the data was not protected with the keyring's key, or was changed since";
    EXPECT_EQ(taken(m_log), (std::vector<std::string>{refused, refused}));
}

TEST_F(CredentialKeyring, SaysTheKeyIsDamagedWhenTheKeyringHoldsAKeyOfTheWrongSize) {
    ASSERT_EQ(write(sample_map), "null");
    replace_stored_key("short");

    EXPECT_EQ(read(), rejection("CREDENTIAL_PROTECTION_FAILED"));
    EXPECT_EQ(taken(m_log), std::vector<std::string>{
                                unprotect_line + "the key in the keyring is damaged: it has the wrong size"});
}

TEST_F(CredentialKeyring, WritesNothingWhileTheKeyringIsLocked) {
    ASSERT_EQ(write(sample_map), "null");
    const auto before = read_bytes(file());
    TestKeyring::lock_default();

    EXPECT_EQ(write(R"({"other":1})"), rejection("CREDENTIAL_PROTECTION_FAILED"));
    EXPECT_EQ(read(), rejection("CREDENTIAL_PROTECTION_FAILED"));
    EXPECT_EQ(read_bytes(file()), before);
    const std::string locked = "the keyring that holds the key is locked";
    EXPECT_EQ(taken(m_log), (std::vector<std::string>{protect_line + locked, unprotect_line + locked}));
}

TEST_F(CredentialKeyring, SaysTheDefaultKeyringIsLockedWhenTheFirstKeyCannotBeStored) {
    TestKeyring::lock_default();

    EXPECT_EQ(write(sample_map), rejection("CREDENTIAL_PROTECTION_FAILED"));
    EXPECT_EQ(taken(m_log), std::vector<std::string>{protect_line + "the default keyring is locked"});
    EXPECT_FALSE(fs::exists(m_folder));
}

// The store as a program start of its own has it, on this desktop's data protection, storing into
// `folder`.
struct StartedStore {
    StartedStore(const fs::path& folder, platform::Diagnostics& diagnostics)
        : store{
              .protection = protection,
              .diagnostics = diagnostics,
              .spawn_blocking = [this](std::function<void()> task) { blocking.spawn(std::move(task)); },
              .data_folder = [folder]() -> Result<fs::path> { return folder; },
              .write_lock = {},
          } {}

    gtk::SecretDataProtection protection;
    TaskPool blocking{"blocking", 1};
    credential::CredentialStore store;
};

// The Secret Service a desktop session starts on demand, with no login keyring: the cause of a
// room that never connected on a fresh virtual desktop.
TEST(CredentialWithoutDefaultKeyring, SaysTheSecretServiceHasNoDefaultKeyring) {
    const auto root =
        fresh_folder(fs::temp_directory_path() / ("pebblewick-no-default-" + std::to_string(::getpid())));
    const auto folder = root / "data" / "dev.pebblewick.app";
    {
        const TestKeyring keyring(root / "keyring", TestKeyring::Login::absent);
        fake::FakeLog log;
        fake::FakeDiagnostics lines(log);
        StartedStore started(folder, lines);
        std::string text(sample_map);
        const auto written = credential::credential_write(started.store, text);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.code(), error_codes::credential_protection_failed);
        EXPECT_EQ(taken(log),
                  std::vector<std::string>{protect_line + "the Secret Service has no default keyring"});
        EXPECT_FALSE(fs::exists(folder));
    }
    fs::remove_all(root);
}

// Ends the process with 0 when a write on a desktop without a reachable session bus is refused
// with the protection code and leaves `folder` unmade; the cause goes to standard error.
[[noreturn]] void write_without_session_bus(const fs::path& folder) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pebblewick-bus", 1);
    gtk::StderrDiagnostics diagnostics;
    StartedStore started(folder, diagnostics);
    std::string text(sample_map);
    const auto written = credential::credential_write(started.store, text);
    const bool refused = !written.ok() && written.code() == error_codes::credential_protection_failed;
    std::_Exit(refused && !fs::exists(folder) ? 0 : 1);
}

// Runs in a process of its own: a process keeps its first session-bus connection for good.
TEST(CredentialWithoutKeyring, WritesNothingWithoutASecretService) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto folder =
        fresh_folder(fs::temp_directory_path() / ("pebblewick-no-keyring-" + std::to_string(::getpid())) /
                     "dev.pebblewick.app");
    EXPECT_EXIT(write_without_session_bus(folder), ::testing::ExitedWithCode(0),
                "Could not protect the device credential: no Secret Service on the session bus \\(");
    fs::remove_all(folder.parent_path());
}

TEST_F(CredentialKeyring, AnswersMainOnlyToTheOtherWindows) {
    for (const auto* label : {"overlay", "chat"}) {
        EXPECT_EQ(read(label), rejection("MAIN_ONLY"));
        EXPECT_EQ(write(sample_map, label), rejection("MAIN_ONLY"));
    }
    EXPECT_FALSE(fs::exists(m_folder));
}

} // namespace
} // namespace pebblewick
