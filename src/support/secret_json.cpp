#include "support/secret_json.hpp"

#include "support/on_exit.hpp"
#include "support/secret_bytes.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace pebblewick {
namespace {

using nlohmann::json;

// Where the serializer writes. std::string would grow by copying into a larger buffer and freeing
// the old one as it stands; here the old one is zeroed first.
class WipingTextSink final : public nlohmann::detail::output_adapter_protocol<char> {
  public:
    explicit WipingTextSink(std::string& text) : m_text(text) {}

    void write_character(char c) override {
        make_room(1);
        m_text.push_back(c);
    }
    void write_characters(const char* characters, std::size_t length) override {
        make_room(length);
        m_text.append(characters, length);
    }

  private:
    void make_room(std::size_t more) {
        if (m_text.size() + more <= m_text.capacity()) {
            return;
        }
        std::string larger;
        larger.reserve(std::max(m_text.capacity() * 2, m_text.size() + more));
        larger.append(m_text);
        wipe_text(m_text);
        m_text.swap(larger);
    }

    std::string& m_text;
};

} // namespace

void wipe_json(json& value) {
    // A stack of its own rather than recursion: a value nests as deep as its sender made it.
    std::vector<json> pending;
    pending.push_back(std::move(value));
    value = nullptr;
    while (!pending.empty()) {
        auto node = std::move(pending.back());
        pending.pop_back();
        switch (node.type()) {
        case json::value_t::string:
            wipe_text(node.get_ref<std::string&>());
            break;
        case json::value_t::binary: {
            auto& bytes = node.get_binary();
            wipe_bytes(bytes.data(), bytes.size());
            break;
        }
        case json::value_t::array:
            for (auto& item : node) {
                pending.push_back(std::move(item));
            }
            break;
        case json::value_t::object: {
            // A key is constant while it is in its map; taken out, it can be cleared.
            auto& members = node.get_ref<json::object_t&>();
            while (!members.empty()) {
                auto member = members.extract(members.begin());
                wipe_text(member.key());
                pending.push_back(std::move(member.mapped()));
            }
            break;
        }
        default:
            break;
        }
    }
}

std::string dump_json_wiping(const json& value) {
    using Serializer = nlohmann::detail::serializer<json>;
    std::string text;
    // The writer gathers what it writes of a text in a buffer inside itself, here on the stack, and
    // leaves the last of it there: it lives in storage of this call's own, zeroed once it is gone.
    alignas(Serializer) std::array<std::byte, sizeof(Serializer)> storage;
    auto* serializer = ::new (static_cast<void*>(storage.data()))
        Serializer(std::make_shared<WipingTextSink>(text), ' ', json::error_handler_t::replace);
    const OnExit wipe_writer([serializer, &storage] {
        std::destroy_at(serializer);
        wipe_bytes(storage.data(), storage.size());
    });
    serializer->dump(value, false, false, 0);
    return text;
}

} // namespace pebblewick
