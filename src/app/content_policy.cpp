/*
 * Builds the content security policy string for every page. server_connect_sources turns the game
 * server origin into its web source and its matching realtime source, and content_security_policy
 * joins nine fixed directives with "; ". The development flavour alone adds inline scripts and
 * styles and the local development socket to the policy. An origin that cannot be parsed fails the
 * whole policy, so no partial policy is returned.
 */
#include "app/content_policy.hpp"

#include <array>
#include <utility>

namespace pebblewick {
namespace {

constexpr std::string_view development_server_source = "ws://localhost:5173";

Result<std::string> server_connect_sources(std::string_view origin) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 2> realtime_schemes{{
        {"https://", "wss://"},
        {"http://", "ws://"},
    }};
    for (const auto& [web, realtime] : realtime_schemes) {
        if (!origin.starts_with(web)) {
            continue;
        }
        const std::string_view authority = origin.substr(web.size());
        // An empty authority, or one holding a path, query, fragment, user info or space, leaves
        // the loop at once, so the origin falls through to the error and is not tried against the
        // other scheme.
        if (authority.empty() || authority.find_first_of("/?#@ ") != std::string_view::npos) {
            break;
        }
        return std::string(origin) + " " + std::string(realtime) + std::string(authority);
    }
    return error("The game server origin is not an http or https origin: " + std::string(origin));
}

} // namespace

Result<std::string> content_security_policy(std::string_view server_origin, BuildFlavour flavour) {
    auto server_sources = server_connect_sources(server_origin);
    if (!server_sources.ok()) {
        return server_sources.error();
    }
    const bool development = flavour == BuildFlavour::development;
    // The leading space lets the value be appended straight after "'self'".
    const std::string inline_source = development ? " 'unsafe-inline'" : "";
    std::string connect_sources = "'self'";
    if (development) {
        connect_sources += " " + std::string(development_server_source);
    }
    connect_sources += " " + server_sources.value();

    // The policy lists the directives in this order, each name followed by a space and its
    // sources.
    const std::array<std::pair<std::string_view, std::string>, 9> directives{{
        {"default-src", "'self'"},
        {"script-src", "'self'" + inline_source},
        {"style-src", "'self'" + inline_source},
        {"img-src", "'self' data:"},
        {"font-src", "'self'"},
        {"connect-src", connect_sources},
        {"object-src", "'none'"},
        {"base-uri", "'self'"},
        {"frame-ancestors", "'none'"},
    }};
    std::string policy;
    for (const auto& [name, sources] : directives) {
        if (!policy.empty()) {
            policy += "; ";
        }
        policy += std::string(name) + " " + sources;
    }
    return policy;
}

} // namespace pebblewick
