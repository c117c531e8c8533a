/*
 * Tests the credential_read and credential_write bridge commands over a fake data protection, a
 * data folder of the test's own and two task pools. A call goes through the test bridge and its
 * access table to the commands, which do the file work on the blocking pool. Each command answers
 * in JSON: null after a write, the stored text after a read, or a rejection code. The tests cover
 * size limits, file modes, failures of the folder, file and keyring, the main-window guard and
 * writes one at a time. They also check the stderr lines on protection failures and, with a watch
 * on released memory, that no freed buffer still holds the credential.
 */
#include "bridge/access_table.hpp"
#include "bridge_test_support.hpp"
#include "common/credential_samples.hpp"
#include "common/released_memory_watch.hpp"
#include "credential/credential_commands.hpp"
#include "credential/credential_file.hpp"
#include "platform/fake/fake_data_protection.hpp"
#include "platform/fake/fake_diagnostics.hpp"
#include "support/task_pool.hpp"
#include "test_name.hpp"
#include "test_program_folder.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace pebblewick::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Writes the bytes unchanged, replacing any earlier content.
void write_bytes(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// lstat does not follow a symlink. The mask keeps the permission and special bits, e.g. 0600 for
// an owner-only file.
mode_t mode_of(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Seals the text with the given fake and returns the sealed bytes as a string, for planting a file
// the read must handle.
std::string sealed_by(fake::FakeDataProtection& protection, std::string_view text) {
    auto sealed = protection.protect({reinterpret_cast<const unsigned char*>(text.data()), text.size()});
    EXPECT_TRUE(sealed.ok());
    const auto& bytes = sealed.value();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The two commands behind the program's bridge, on the fake data protection, storing into a
// folder of the test's own that does not exist yet.
class CredentialStoreTest : public ::testing::Test {
  protected:
    // Registers both commands on m_bridge against m_store; every test then calls them through the
    // bridge.
    CredentialStoreTest() {
        EXPECT_TRUE(credential::add_credential_commands(m_bridge.commands(), m_store).ok());
    }

    Answer call(const std::string& label, const std::string& name, const std::string& raw_args = "{}") {
        return testing::call(m_bridge, label, name, raw_args);
    }
    // The text goes in as the credential member of the JSON arguments, escaped by the json
    // library.
    Answer write(std::string_view text) {
        return call("main", "credential_write", json{{"credential", text}}.dump());
    }
    Answer read() { return call("main", "credential_read"); }

    [[nodiscard]] fs::path file() const { return m_folder / "device-credential.bin"; }
    [[nodiscard]] fs::path temporary() const { return m_folder / "device-credential.tmp"; }

    TestProgramFolder m_home{"pebblewick-credential-"};
    fs::path m_folder = m_home.path();
    fake::FakeDataProtection m_protection;
    fake::FakeLog m_lines;
    fake::FakeDiagnostics m_diagnostics{m_lines};
    TaskPool m_blocking{"blocking", 4};
    TaskPool m_pool{"task runtime", 4};
    TestBridge m_bridge{default_access_table(), m_pool};
    // Cleared to make the data folder lookup fail.
    bool m_folder_known = true;
    // Declared after every member it refers to. The folder it returns does not exist until a write
    // creates it.
    credential::CredentialStore m_store{
        .protection = m_protection,
        .diagnostics = m_diagnostics,
        .spawn_blocking = [this](std::function<void()> task) { m_blocking.spawn(std::move(task)); },
        .data_folder = [this]() -> Result<fs::path> {
            if (!m_folder_known) {
                return error("no data folder");
            }
            return m_folder;
        },
        .write_lock = {},
    };
};

TEST_F(CredentialStoreTest, ReadsNullWhileNothingIsStored) {
    EXPECT_EQ(read().json, "null");
    // A read of nothing must not create the data folder.
    EXPECT_FALSE(fs::exists(m_folder));
}

TEST_F(CredentialStoreTest, StoresOnlyProtectedBytesAndReadsTheTextBack) {
    ASSERT_EQ(write(sample_map).json, "null");

    EXPECT_EQ(read().json, json(sample_map).dump());
    // The stored file holds neither searched piece of the plain text. The temporary file is gone,
    // the folder is owner-only 0700 and the file 0600.
    const auto stored = read_bytes(file());
    EXPECT_EQ(stored.find("deviceId"), std::string::npos);
    EXPECT_EQ(stored.find("q7Zk_3"), std::string::npos);
    EXPECT_FALSE(fs::exists(temporary()));
    EXPECT_EQ(mode_of(m_folder), 0700U);
    EXPECT_EQ(mode_of(file()), 0600U);
}

TEST_F(CredentialStoreTest, TakesTextsOfOneTo4096Bytes) {
    // An empty text and one a byte over the limit are both refused before anything is written.
    EXPECT_EQ(write("").json, rejection("INVALID_CREDENTIAL"));
    EXPECT_EQ(write(std::string(4097, 'a')).json, rejection("INVALID_CREDENTIAL"));
    EXPECT_FALSE(fs::exists(file()));
    ASSERT_EQ(write(std::string(4096, 'a')).json, "null");
    EXPECT_EQ(read().json, json(std::string(4096, 'a')).dump());
}

TEST_F(CredentialStoreTest, UnprotectsFilesOfUpTo16384BytesOnly) {
    fs::create_directories(m_folder);
    // A file one byte over the limit is refused before unprotect is ever called.
    write_bytes(file(), std::string(16385, 'x'));
    EXPECT_EQ(read().json, rejection("INVALID_CREDENTIAL"));
    EXPECT_EQ(m_protection.unprotect_calls(), 0U);

    // The fake adds five bytes when sealing, as the next assertion checks. So 16379 characters
    // seal to exactly the 16384-byte limit, which must still be read.
    const auto sealed = sealed_by(m_protection, std::string(16384 - 5, 'a'));
    ASSERT_EQ(sealed.size(), 16384U);
    write_bytes(file(), sealed);
    EXPECT_EQ(read().json, json(std::string(16384 - 5, 'a')).dump());
    EXPECT_EQ(m_protection.unprotect_calls(), 1U);
}

TEST_F(CredentialStoreTest, RefusesWhatThisUserDidNotProtectOrWhatIsNoText) {
    fs::create_directories(m_folder);
    // The file is sealed by a second fake built with a different argument, so unprotecting it with
    // this fixture's fake fails.
    fake::FakeDataProtection other_user(2);
    write_bytes(file(), sealed_by(other_user, sample_map));
    EXPECT_EQ(read().json, rejection("CREDENTIAL_PROTECTION_FAILED"));

    // These bytes unprotect but are no valid text, so the read answers INVALID_CREDENTIAL instead
    // of a protection failure.
    write_bytes(file(), sealed_by(m_protection, "\xff\xfe"));
    EXPECT_EQ(read().json, rejection("INVALID_CREDENTIAL"));
}

// Anything but a missing file is a failure: reading it as no credential would make the room
// session register the device anew and overwrite the identity it has.
TEST_F(CredentialStoreTest, AnswersReadFailedForAFileThatExistsButCannotBeRead) {
    // A directory, a named pipe, and then a regular file where the folder belongs each make the
    // read fail instead of answering null.
    fs::create_directories(file());
    EXPECT_EQ(read().json, rejection("CREDENTIAL_READ_FAILED"));
    fs::remove(file());
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    EXPECT_EQ(read().json, rejection("CREDENTIAL_READ_FAILED"));
    fs::remove(file());
    fs::remove(m_folder);
    write_bytes(m_folder, "a file where the folder belongs");
    EXPECT_EQ(read().json, rejection("CREDENTIAL_READ_FAILED"));
}

TEST_F(CredentialStoreTest, WritesNothingWhileTheKeyringIsClosed) {
    ASSERT_EQ(write(sample_map).json, "null");
    const auto before = read_bytes(file());
    // With the keyring closed both commands fail, and the failed write leaves the stored file as
    // it was and no temporary file.
    m_protection.set_available(false);

    EXPECT_EQ(write(R"({"other":1})").json, rejection("CREDENTIAL_PROTECTION_FAILED"));
    EXPECT_EQ(read().json, rejection("CREDENTIAL_PROTECTION_FAILED"));
    EXPECT_EQ(read_bytes(file()), before);
    EXPECT_FALSE(fs::exists(temporary()));
}

TEST_F(CredentialStoreTest, KeepsTheStoredFileWhenTheTemporaryFileCannotBeWritten) {
    ASSERT_EQ(write(sample_map).json, "null");
    const auto before = read_bytes(file());
    const auto elsewhere = m_folder.parent_path() / "elsewhere";
    write_bytes(elsewhere, "untouched");
    // The temporary path is a symlink to a file outside the folder. The write must fail without
    // writing through it or touching the stored file.
    fs::create_symlink(elsewhere, temporary());

    EXPECT_EQ(write(R"({"other":1})").json, rejection("CREDENTIAL_WRITE_FAILED"));
    EXPECT_EQ(read_bytes(elsewhere), "untouched");
    EXPECT_EQ(read_bytes(file()), before);
}

TEST_F(CredentialStoreTest, ReplacesATemporaryFileAnEarlierWriteLeft) {
    fs::create_directories(m_folder);
    // A stale temporary file, longer than the new one and with the wider mode 0644. The write must
    // still succeed, and the final file must be 0600 with only the new content.
    write_bytes(temporary(), std::string(8000, 'z'));
    fs::permissions(temporary(), fs::perms(0644));

    ASSERT_EQ(write(sample_map).json, "null");
    EXPECT_EQ(read().json, json(sample_map).dump());
    EXPECT_FALSE(fs::exists(temporary()));
    EXPECT_EQ(mode_of(file()), 0600U);
}

TEST_F(CredentialStoreTest, FailsToWriteWhereTheFolderCannotBeMade) {
    // A regular file where the data folder belongs keeps the folder from being created.
    write_bytes(m_folder, "a file where the folder belongs");
    EXPECT_EQ(write(sample_map).json, rejection("CREDENTIAL_WRITE_FAILED"));
}

TEST_F(CredentialStoreTest, AnswersPathFailedWithoutADataFolder) {
    m_folder_known = false;
    EXPECT_EQ(read().json, rejection("CREDENTIAL_PATH_FAILED"));
    EXPECT_EQ(write(sample_map).json, rejection("CREDENTIAL_PATH_FAILED"));
}

TEST_F(CredentialStoreTest, AnswersTheTaskFailureCodeWhenTheBlockingTaskIsDropped) {
    // The spawn drops its task. Both commands must still answer, each with its own failure code.
    m_store.spawn_blocking = [](std::function<void()>) {};
    EXPECT_EQ(read().json, rejection("CREDENTIAL_READ_FAILED"));
    EXPECT_EQ(write(sample_map).json, rejection("CREDENTIAL_WRITE_FAILED"));
}

TEST_F(CredentialStoreTest, GuardsBothCommandsToTheMainWindow) {
    // Granted to every window, so that the commands' own guard is what answers.
    TestBridge open_bridge{AccessTable({{"credential_read", {"main", "overlay", "chat"}},
                                        {"credential_write", {"main", "overlay", "chat"}}}),
                           m_pool};
    // The same store behind a bridge that lets every window call both commands.
    ASSERT_TRUE(credential::add_credential_commands(open_bridge.commands(), m_store).ok());
    for (const auto* label : {"overlay", "chat"}) {
        EXPECT_EQ(testing::call(open_bridge, label, "credential_read", "{}").json, rejection("MAIN_ONLY"));
        EXPECT_EQ(testing::call(open_bridge, label, "credential_write", R"({"credential":"x"})").json,
                  rejection("MAIN_ONLY"));
        // Through the default table, overlay and chat are also refused, whichever check answers.
        EXPECT_EQ(call(label, "credential_write", R"({"credential":"x"})").kind, Answer::Kind::rejected);
    }
    // None of the refused calls created the data folder.
    EXPECT_FALSE(fs::exists(m_folder));
}

// Writes never overlap: the temporary file has one name, and a second writer would truncate it
// under the first or find it already renamed.
TEST_F(CredentialStoreTest, WritesOneAtATime) {
    std::vector<std::string> texts;
    // Eight texts of different letters and lengths, 200 to 2300 bytes, so a mixed or truncated
    // file would equal none of them.
    for (int index = 0; index < 8; ++index) {
        texts.push_back(
            std::string(static_cast<std::size_t>(200 + index * 300), static_cast<char>('a' + index)));
    }
    std::vector<PendingCall> pending;
    // 32 writes are sent without waiting for answers, so they can run at the same time; each must
    // succeed.
    for (int round = 0; round < 4; ++round) {
        for (const auto& text : texts) {
            pending.push_back(send(m_bridge, "main", "credential_write", json{{"credential", text}}.dump()));
        }
    }
    for (auto& call : pending) {
        EXPECT_EQ(call.answer.get().json, "null");
    }
    const auto stored = json::parse(read().json).get<std::string>();
    // The final content is one whole text; which one depends on the order the writes ran.
    EXPECT_NE(std::find(texts.begin(), texts.end(), stored), texts.end());
}

TEST(CredentialFile, ZeroesThePlainTextWhetherTheProtectionWorkedOrNot) {
    TestProgramFolder home{"pebblewick-credential-"};
    for (const bool available : {true, false}) {
        fake::FakeDataProtection protection;
        protection.set_available(available);
        fake::FakeLog lines;
        fake::FakeDiagnostics diagnostics(lines);
        std::string text{sample_map};
        // The result is ignored. Only the in-place zeroing of the caller's text is checked, with
        // the protection working and with it unavailable.
        static_cast<void>(credential::write_credential_file(protection, diagnostics, text, home.path()));
        EXPECT_EQ(text, std::string(sample_map.size(), '\0')) << available;
    }
}

// A row's description as the name of its test.
auto name_of_row = [](const auto& row) { return as_test_name(row.param.description); };

// The page can only tell the user that the keyring is missing or locked; the cause the data
// protection gave goes to standard error, once, and the credential never does.
class CredentialProtectionFailure;

struct ProtectionFailureCase {
    std::string description;
    // Runs the scenario on the fixture and returns the command's answer.
    std::function<Answer(CredentialProtectionFailure&)> act;
    std::string code;
    std::vector<std::string> lines;
};

// Lets gtest print a row by its description, since act is a std::function.
void PrintTo(const ProtectionFailureCase& row, std::ostream* out) {
    *out << row.description;
}

// The using-declarations make the fixture's protected members public, so the lambdas in the case
// table can reach them.
class CredentialProtectionFailure : public CredentialStoreTest,
                                    public ::testing::WithParamInterface<ProtectionFailureCase> {
  public:
    using CredentialStoreTest::file;
    using CredentialStoreTest::m_folder;
    using CredentialStoreTest::m_protection;
    using CredentialStoreTest::read;
    using CredentialStoreTest::write;
};

// The fake log records each standard error line with a stderr prefix; the cause the protection
// gave follows each prefix.
const std::string protect_line = "stderr Could not protect the device credential: ";
const std::string unprotect_line = "stderr Could not read the protected device credential: ";

// The last two cases fail before or apart from the protection, so they must write no line at all.
std::vector<ProtectionFailureCase> protection_failure_cases() {
    return {
        {"a write while the keyring is locked",
         [](CredentialProtectionFailure& self) {
             self.m_protection.set_available(false);
             return self.write(sample_map);
         },
         "CREDENTIAL_PROTECTION_FAILED",
         {protect_line + "the keyring is locked"}},
        {"a read while the keyring is locked",
         [](CredentialProtectionFailure& self) {
             EXPECT_EQ(self.write(sample_map).json, "null");
             self.m_protection.set_available(false);
             return self.read();
         },
         "CREDENTIAL_PROTECTION_FAILED",
         {unprotect_line + "the keyring is locked"}},
        {"a read of a file another key protected",
         [](CredentialProtectionFailure& self) {
             fs::create_directories(self.m_folder);
             fake::FakeDataProtection other_user(2);
             write_bytes(self.file(), sealed_by(other_user, sample_map));
             return self.read();
         },
         "CREDENTIAL_PROTECTION_FAILED",
         {unprotect_line + "not protected with this user's key"}},
        {"a read of a changed file",
         [](CredentialProtectionFailure& self) {
             fs::create_directories(self.m_folder);
             auto changed = sealed_by(self.m_protection, sample_map);
             // Flips the lowest bit of the last sealed byte, so the protection reports the bytes
             // as changed.
             changed.back() = static_cast<char>(changed.back() ^ 1);
             write_bytes(self.file(), changed);
             return self.read();
         },
         "CREDENTIAL_PROTECTION_FAILED",
         {unprotect_line + "the protected bytes were changed"}},
        {"a text refused before the protection",
         [](CredentialProtectionFailure& self) { return self.write(""); },
         "INVALID_CREDENTIAL",
         {}},
        {"a write where the folder cannot be made",
         [](CredentialProtectionFailure& self) {
             write_bytes(self.m_folder, "a file where the folder belongs");
             return self.write(sample_map);
         },
         "CREDENTIAL_WRITE_FAILED",
         {}},
    };
}

TEST_P(CredentialProtectionFailure, WritesOneLineWithTheCauseAndNeverTheCredential) {
    const auto answer = GetParam().act(*this);
    EXPECT_EQ(answer.json, rejection(GetParam().code));
    const auto lines = m_lines.entries();
    EXPECT_EQ(lines, GetParam().lines);
    // No line may contain either searched text.
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("q7Zk_3"), std::string::npos) << line;
        EXPECT_EQ(line.find("3f2c9a4e"), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Causes, CredentialProtectionFailure, ::testing::ValuesIn(protection_failure_cases()),
                         name_of_row);

// A device secret that appears nowhere else in the tests, so a released block that holds it was
// released by the call under watch.
constexpr std::string_view watched_secret = "Wt8_Qs2-Ld5Xk9Rb3Vn7Ym1Hc6Jf4Ga0Pz-Ee_Ui3Oo8";

// One JSON member: a server key mapped to an object with a device id and the watched secret.
std::string watched_entry() {
    return R"("https://watch.example":{"deviceId":"9d3e1f2a-4b5c-4d6e-8f70-a1b2c3d4e5f6","secret":")" +
           std::string(watched_secret) + R"("})";
}

std::string watched_map() {
    return "{" + watched_entry() + "}";
}

// The watched server first: the text goes on well past its secret, so the reader's buffers
// outgrow ones that held the whole of it.
std::string two_server_map() {
    // The other server's secret is 90 z characters, which carries the text on well past the
    // watched secret.
    return "{" + watched_entry() +
           R"(,"https://other.example":{"deviceId":"0a1b2c3d-4e5f-4a6b-8c7d-e8f9a0b1c2d3","secret":")" +
           std::string(90, 'z') + R"("}})";
}

// The page's calls, as its host script writes them.
std::string write_message(const std::string& credential) {
    // page_message_text builds the whole message the page sends for a command with its JSON
    // arguments.
    return page_message_text("credential_write", json{{"credential", credential}}.dump());
}
const std::string read_message = page_message_text("credential_read", "{}");

// The page's write of the watched map, no JSON from right after the secret on: there `rest`
// follows instead of what the host script wrote, still inside the credential's text.
std::string write_broken_after_secret(std::string_view rest) {
    // With an empty rest, for example, the message ends right after the secret, inside an
    // unterminated string.
    const auto written = write_message(watched_map());
    return written.substr(0, written.find(watched_secret) + watched_secret.size()) + std::string(rest);
}

// The refusal the bridge answers for arguments that fail to parse; the description is the part
// after "payload".
std::string arguments_refusal(std::string_view description) {
    return json("invalid args `args` for command `credential_write`: payload " + std::string(description))
        .dump();
}

struct WatchedCallCase {
    // What the test arranges before the watch starts: nothing, a locked keyring, a stored watched
    // map, or a bridge that lets every window call the write.
    enum class Before { nothing, keyring_locked, map_stored, every_window_allowed };
    std::string description;
    std::string label;
    std::string message;
    std::string answer;
    Before before = Before::nothing;
};

void PrintTo(const WatchedCallCase& row, std::ostream* out) {
    *out << row.description;
}

class CredentialCopies : public CredentialStoreTest, public ::testing::WithParamInterface<WatchedCallCase> {};

// Every way a call holding the secret can end: stored, refused by the table or by the guard, too
// long, refused by the keyring, read back, or broken JSON after the secret.
std::vector<WatchedCallCase> watched_call_cases() {
    const auto written = write_message(watched_map());
    return {
        {"a stored credential", "main", written, "null"},
        {"a stored credential of two servers", "main", write_message(two_server_map()), "null"},
        {"a call the access table turns away", "overlay", written,
         json("Command credential_write not allowed by ACL").dump()},
        {"a call the window guard turns away", "overlay", written, rejection("MAIN_ONLY"),
         WatchedCallCase::Before::every_window_allowed},
        {"a text over 4096 bytes", "main", write_message(std::string(4000, ' ') + watched_map()),
         rejection("INVALID_CREDENTIAL")},
        {"a write while the keyring is locked", "main", written, rejection("CREDENTIAL_PROTECTION_FAILED"),
         WatchedCallCase::Before::keyring_locked},
        {"a credential read back", "main", read_message, json(watched_map()).dump(),
         WatchedCallCase::Before::map_stored},
        {"a message cut off after the secret", "main", write_broken_after_secret(""),
         arguments_refusal("is not valid JSON")},
        {"a bad escape after the secret", "main", write_broken_after_secret(R"(\q\"}}"}})"),
         arguments_refusal("is not valid JSON")},
        {"a lone surrogate after the secret", "main", write_broken_after_secret(R"(\ud800\"}}"}})"),
         arguments_refusal("holds a lone surrogate")},
        {"a stray word after the arguments", "main", written.substr(0, written.size() - 1) + " x}",
         arguments_refusal("is not valid JSON")},
    };
}

// Every buffer that held the credential in the clear is zeroed before it is released, whichever
// way the call ends, a message that stops being JSON past the secret included: the message, the
// reader's buffers and error texts, its parsed arguments, the decoded text, the answer and the
// text of the reply. Only the page's answer itself, which the test holds, still has it.
TEST_P(CredentialCopies, ReleaseNoBufferHoldingTheCredential) {
    // Under a sanitizer the released memory cannot be inspected, so the test is skipped.
    if (!ReleasedMemoryWatch::available) {
        GTEST_SKIP() << "a sanitizer owns the released memory";
    }
    using Before = WatchedCallCase::Before;
    const auto& row = GetParam();
    // Every window may call the command, so that its own guard answers.
    TestBridge open_bridge{AccessTable({{"credential_write", {"main", "overlay", "chat"}}}), m_pool};
    ASSERT_TRUE(credential::add_credential_commands(open_bridge.commands(), m_store).ok());
    // The setup runs before the watch starts, so the sealing and the planted file do not count.
    if (row.before == Before::keyring_locked) {
        m_protection.set_available(false);
    }
    if (row.before == Before::map_stored) {
        fs::create_directories(m_folder);
        write_bytes(file(), sealed_by(m_protection, watched_map()));
    }
    // Copies that are moved into the call, so the message's buffers belong to the call and are
    // checked like its own.
    auto label = row.label;
    auto message = row.message;

    ReleasedMemoryWatch watch{std::string(watched_secret)};
    const auto answer = send_message(row.before == Before::every_window_allowed ? open_bridge : m_bridge,
                                     std::move(label), std::move(message))
                            .answer.get();
    // The watch stops only after the answer arrives, so every buffer the call released is covered.
    watch.stop();

    EXPECT_EQ(answer.json, row.answer);
    // No block released during the call may still hold the secret.
    EXPECT_EQ(watch.blocks_holding_text(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Calls, CredentialCopies, ::testing::ValuesIn(watched_call_cases()), name_of_row);

} // namespace
} // namespace pebblewick::testing
