#include "platform/gtk/page_message_text.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pebblewick {
namespace {

const std::string credential_message =
    R"({"command":"credential_write","args":{"credential":"{\"https://watch.example\":{\"secret\":)"
    R"(\"Nq4_Tb7-Wm2Rc9Xe5Lh1Vs8Gk3Pd6Jy0Fu-Oo_Ia2Zz9\"}}"}})";

// Bytes that an allocator other than GLib's releases, as the web engine's converted text is: what
// they hold at that moment is all that can still be learnt of them.
struct ForeignBytes {
    std::vector<char> block;
    bool released = false;
    bool zero_when_released = false;

    static void release(gpointer self) {
        auto& bytes = *static_cast<ForeignBytes*>(self);
        bytes.released = true;
        bytes.zero_when_released = std::ranges::all_of(bytes.block, [](char c) { return c == '\0'; });
    }
};

TEST(PageMessageText, ZeroesTheConvertedBytesBeforeTheirOwnerReleasesThem) {
    ForeignBytes bytes{std::vector<char>(credential_message.begin(), credential_message.end())};

    const auto text = gtk::take_secret_bytes(gtk::GBytesPtr(
        g_bytes_new_with_free_func(bytes.block.data(), bytes.block.size(), &ForeignBytes::release, &bytes)));

    EXPECT_EQ(text, credential_message);
    EXPECT_TRUE(bytes.released);
    EXPECT_TRUE(bytes.zero_when_released);
}

TEST(PageMessageText, KeepsEveryByteOfTheEnginesStringUpToTheLimit) {
    const gtk::GObjectPtr<JSCContext> context(jsc_context_new());
    const std::string with_nul = credential_message + std::string(1, '\0') + "\xEC\x95\x88";
    const gtk::GBytesPtr source(g_bytes_new(with_nul.data(), with_nul.size()));
    const gtk::GObjectPtr<JSCValue> message(jsc_value_new_string_from_bytes(context.get(), source.get()));

    // The Korean syllable is one UTF-16 unit of three bytes.
    const auto units = with_nul.size() - 2;
    EXPECT_EQ(gtk::page_message_text(message.get(), units), with_nul);
    EXPECT_EQ(gtk::page_message_text(message.get(), units - 1), std::nullopt);
}

} // namespace
} // namespace pebblewick
