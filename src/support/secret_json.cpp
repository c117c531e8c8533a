#include "support/secret_json.hpp"

#include "support/secret_bytes.hpp"

#include <algorithm>
#include <memory>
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
    std::string text;
    nlohmann::detail::serializer<json> serializer(std::make_shared<WipingTextSink>(text), ' ',
                                                  json::error_handler_t::replace);
    serializer.dump(value, false, false, 0);
    return text;
}

} // namespace pebblewick
