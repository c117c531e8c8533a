#include "platform/gtk/page_message_text.hpp"

#include "support/secret_bytes.hpp"

namespace pebblewick::gtk {
namespace {

// The string's length as JavaScript counts it; the engine knows it without converting anything.
double length_of(JSCValue* message) {
    GObjectPtr<JSCValue> measure(
        jsc_context_evaluate(jsc_value_get_context(message), "(text) => text.length", -1));
    GObjectPtr<JSCValue> length(jsc_value_function_call(measure.get(), JSC_TYPE_VALUE, message, G_TYPE_NONE));
    return jsc_value_to_double(length.get());
}

} // namespace

std::string take_secret_bytes(GBytesPtr bytes) {
    gsize size = 0;
    // Written through although GBytes are read-only by contract: these were made for the caller
    // alone, and the last reference goes right after.
    auto* data = static_cast<char*>(const_cast<void*>(g_bytes_get_data(bytes.get(), &size)));
    std::string text(data == nullptr ? "" : data, size);
    wipe_bytes(data, size);
    return text;
}

std::optional<std::string> page_message_text(JSCValue* message, std::size_t max_units) {
    if (length_of(message) > static_cast<double>(max_units)) {
        return std::nullopt;
    }
    // The message may carry the device credential.
    return take_secret_bytes(GBytesPtr(jsc_value_to_string_as_bytes(message)));
}

} // namespace pebblewick::gtk
