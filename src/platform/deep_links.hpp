#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pebblewick::platform {

// The deep link an argument list carries: exactly the program path and one URL whose scheme
// is registered. Schemes compare case-insensitively, as URL schemes do; the link is returned
// with its scheme in lower case, the form a URL parser gives.
[[nodiscard]] std::optional<std::string> deep_link_in_args(const std::vector<std::string>& args,
                                                           const std::vector<std::string>& schemes);

// The current link list of the deep-link facility, read by the pages' query and replaced by
// a start with a link. Safe from any thread.
class DeepLinkList {
  public:
    explicit DeepLinkList(std::vector<std::string> schemes) : m_schemes(std::move(schemes)) {}

    [[nodiscard]] const std::vector<std::string>& schemes() const { return m_schemes; }

    [[nodiscard]] std::vector<std::string> current() const {
        std::lock_guard lock(m_mutex);
        return m_links;
    }

    // Replaces the list with the one link and runs `then` while still holding the lock, so a
    // reader never sees a link whose announcement has not been sent yet.
    template <typename Then> void replace(std::string link, Then&& then) {
        std::lock_guard lock(m_mutex);
        m_links.assign(1, std::move(link));
        then();
    }

  private:
    std::vector<std::string> m_schemes;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_links;
};

} // namespace pebblewick::platform
