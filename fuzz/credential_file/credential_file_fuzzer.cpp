/*
 * Fuzzes how the host opens a stored credential file. A fake data protection service and a fake
 * log let it count unprotect calls and logged lines. Files over the size limit must be refused
 * without any unprotection. A file within the limit is unprotected exactly once, and a refusal
 * carries one of two codes, with a log line only for a protection failure. An accepted file must
 * hold UTF-8 text, and protecting that text again with the same fake must give back the input
 * bytes exactly.
 */
#include "credential/credential_file.hpp"
#include "harness/invariant.hpp"
#include "platform/fake/fake_data_protection.hpp"
#include "platform/fake/fake_diagnostics.hpp"
#include "support/utf8.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pebblewick::fuzz {
namespace {

std::string_view text_of(const SecretBytes& bytes) {
    // The view borrows the sealed buffer, so it must not outlive `bytes`; here it is only compared
    // within the same expression.
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The stored file's bytes, read as the host reads them after the size-limited file read.
void check_credential_file(std::string_view bytes) {
    // Fresh fakes per input start the unprotect count and the log at zero, so the exact counts
    // below hold for this input alone.
    fake::FakeDataProtection protection;
    fake::FakeLog lines;
    fake::FakeDiagnostics diagnostics(lines);
    const auto answer = credential::open_credential_bytes(protection, diagnostics, bytes);
    // The size check comes first: an oversized file must stop before unprotection, so the call
    // count stays 0.
    if (bytes.size() > credential::longest_credential_file) {
        require(!answer.ok() && answer.code() == error_codes::invalid_credential,
                "a file over the limit is refused as an invalid credential");
        require(protection.unprotect_calls() == 0, "a file over the limit is never unprotected");
        return;
    }
    require(protection.unprotect_calls() == 1, "a file within the limit is unprotected once");
    if (!answer.ok()) {
        require(answer.code() == error_codes::invalid_credential ||
                    answer.code() == error_codes::credential_protection_failed,
                "a refused file answers the invalid or the protection code");
        // An invalid credential logs nothing, while a protection failure logs exactly one line.
        require(lines.entries().size() ==
                    (answer.code() == error_codes::credential_protection_failed ? 1U : 0U),
                "a failed unprotection, and only that, writes one line that says why");
        return;
    }
    require(answer.value().is_string(), "an accepted file answers a text, never null");
    const auto& text = answer.value().get_ref<const std::string&>();
    require(is_valid_utf8(text), "an accepted file's text is UTF-8");
    const auto sealed =
        protection.protect({reinterpret_cast<const unsigned char*>(text.data()), text.size()});
    require(sealed.ok() && text_of(sealed.value()) == bytes,
            "an accepted file is the protected form of its text");
}

} // namespace
} // namespace pebblewick::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pebblewick::fuzz::check_credential_file({reinterpret_cast<const char*>(data), size});
    return 0;
}
