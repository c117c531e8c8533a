#include "invite/invite_publish.hpp"

#include "bridge/error_codes.hpp"
#include "invite/invite_link_rules.hpp"
#include "records/control.hpp"

namespace pebblewick::invite {

CommandResult invite_publish(Invite& invite, std::optional<std::string> link) {
    if (link && !is_publishable_invite_link(*link)) {
        return error_codes::invalid_invite;
    }
    const auto control = invite.state.find<overlay::Control>();
    if (!control) {
        return error_codes::invite_state_failed;
    }
    // The item goes first: a link is stored only once the item that copies it is enabled.
    if (!control->invite_copy_item.set_enabled(link.has_value()).ok()) {
        return error_codes::invite_state_failed;
    }
    auto held = control->invite_link.lock();
    if (!held.ok()) {
        return error_codes::invite_state_failed;
    }
    *held.value() = std::move(link);
    return nlohmann::json(nullptr);
}

} // namespace pebblewick::invite
