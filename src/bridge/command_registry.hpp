#pragma once

#include "bridge/command_arguments.hpp"
#include "bridge/command_result.hpp"
#include "bridge/page_json.hpp"
#include "bridge/window_label.hpp"
#include "support/json_member.hpp"
#include "support/on_exit.hpp"
#include "support/result.hpp"
#include "support/secret_bytes.hpp"

#include <cstddef>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace pebblewick {

enum class Runs { main_thread, task_runtime };

struct CommandSpec {
    std::string name;
    // The one window whose calls the body accepts; empty for the framework's own commands,
    // which every window may call.
    std::optional<WindowLabel> window;
    Runs runs = Runs::main_thread;
};

// Who called: the label of the view that sent the message, never anything the page wrote.
struct Caller {
    std::string label;
};

// The commands the bridge knows. Each module adds its commands during the setup step on the
// main thread, before the first call is answered; the table is only read after that.
class CommandRegistry {
  public:
    // A decoded call, ready to run its guard and body on the thread its command runs on.
    using Prepared = std::function<CommandResult()>;
    struct Entry {
        Runs runs;
        // Decodes from the arguments, which stay the caller's.
        std::function<Result<Prepared>(const Caller&, const PageJson&)> prepare;
    };

    // The body receives the caller and one decoded value per decoder, in the decoders' order:
    // CommandResult body(const Caller&, Decoders::Value...).
    template <typename Body, typename... Decoders>
    [[nodiscard]] Result<void> add(const CommandSpec& spec, Body body, Decoders... decoders) {
        auto name = spec.name;
        auto window = spec.window;
        return insert(
            spec,
            [name = std::move(name), window, body = std::move(body), decoders = std::make_tuple(decoders...)](
                const Caller& caller, const PageJson& args) -> Result<Prepared> {
                auto values = decode_all(name, args, decoders, std::index_sequence_for<Decoders...>{});
                if (!values.ok()) {
                    return values.error();
                }
                return Prepared(
                    [caller, window, body, values = std::move(values).value()]() mutable -> CommandResult {
                        // A decoded text may be the device credential: zeroed once the body is done
                        // with it, or when the guard turned the call away. A body that takes a text
                        // as `std::string&&` works on this very copy.
                        const OnExit wipe_values([&values] {
                            std::apply([](auto&... value) { (wipe_if_text(value), ...); }, values);
                        });
                        if (window && caller.label != label_of(*window)) {
                            return only_code(*window);
                        }
                        return std::apply([&](auto&... value) { return body(caller, std::move(value)...); },
                                          values);
                    });
            });
    }

    // For the commands that check their arguments themselves: the body receives the argument
    // value exactly as the page sent it, whatever its type: CommandResult body(const Caller&, json).
    // The value is a plain-JSON copy of the whole of the page's arguments, converted node by node
    // from the zeroing value the reader built, on every call and before the window guard; the body
    // may move it on. None of these commands receives a secret, so the copy need not zero itself.
    template <typename Body>
    [[nodiscard]] Result<void> add_whole_arguments(const CommandSpec& spec, Body body) {
        auto window = spec.window;
        return insert(
            spec,
            [window, body = std::move(body)](const Caller& caller, const PageJson& args) -> Result<Prepared> {
                return Prepared(
                    [caller, window, body, args = nlohmann::json(args)]() mutable -> CommandResult {
                        if (window && caller.label != label_of(*window)) {
                            return only_code(*window);
                        }
                        return body(caller, std::move(args));
                    });
            });
    }

    [[nodiscard]] const Entry* find(std::string_view name) const;

  private:
    [[nodiscard]] Result<void>
    insert(const CommandSpec& spec, std::function<Result<Prepared>(const Caller&, const PageJson&)> prepare);

    template <typename Value> static void wipe_if_text(Value& value) {
        if constexpr (std::is_same_v<Value, std::string>) {
            wipe_text(value);
        }
    }

    // Decodes in the table's order; the first refusal ends the call.
    template <typename... Decoders, std::size_t... Index>
    static Result<std::tuple<typename Decoders::Value...>>
    decode_all(std::string_view command, const PageJson& args, const std::tuple<Decoders...>& decoders,
               std::index_sequence<Index...>) {
        std::tuple<std::optional<typename Decoders::Value>...> slots;
        std::optional<Error> refusal;
        [[maybe_unused]] const auto decode_one = [&](const auto& decoder, auto& slot) {
            if (refusal) {
                return;
            }
            auto value =
                decoder.decode(arguments::Site{command, decoder.key}, find_member(args, decoder.key));
            if (!value.ok()) {
                refusal = value.error();
                return;
            }
            slot.emplace(std::move(value).value());
        };
        (decode_one(std::get<Index>(decoders), std::get<Index>(slots)), ...);
        if (refusal) {
            return *refusal;
        }
        return std::tuple<typename Decoders::Value...>(std::move(*std::get<Index>(slots))...);
    }

    std::map<std::string, Entry, std::less<>> m_entries;
};

} // namespace pebblewick
