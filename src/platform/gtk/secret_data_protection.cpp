/*
 * Keeps one random data-protection key in the user's Secret Service and uses it to seal and open
 * bytes. Every protect or unprotect call, under a lock, opens its own service session, searches
 * for the item with this schema and purpose attribute, and reads its secret. Protect creates and
 * stores a fresh key in the default collection when none is found; unprotect fails instead. Locked
 * items and collections are reported as errors, never unlocked, so no prompt is shown. Service
 * failures carry the GError message after a plain cause.
 */
#include "platform/gtk/secret_data_protection.hpp"

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/sealed_box.hpp"
#include "support/trace.hpp"

#include <cstring>
#include <libsecret/secret.h>

namespace pebblewick::gtk {

// With SECRET_SCHEMA_NONE searches also match the schema name; the null-named entry ends the
// attribute list, and the trailing fields are reserved and left zero.
const SecretSchema data_protection_key_schema = {
    "dev.pebblewick.app.DataProtectionKey",
    SECRET_SCHEMA_NONE,
    {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

namespace {

constexpr const char* key_label = "Pebblewick device credential key";
constexpr const char* key_content_type = "application/octet-stream";

// Deleters that hand the GLib and libsecret objects got here back to their own release functions;
// the item list also drops a reference on each element.
struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct SecretValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct ItemListFree {
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
using HashTablePtr = std::unique_ptr<GHashTable, HashTableUnref>;
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;
using ItemListPtr = std::unique_ptr<GList, ItemListFree>;

// The cause in words a user can act on, with the service's own message after it.
Error failure_from(const char* cause, GError* raw) {
    // Takes ownership of the GError so it is freed on every return; a null error reads as no
    // answer.
    const GErrorPtr owned(raw);
    return error(std::string(cause) + " (" + (owned ? owned->message : "no answer") + ")");
}

HashTablePtr key_attributes() {
    // Keys and values are static strings, so the table has no destroy functions and frees nothing
    // of them.
    HashTablePtr attributes(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(attributes.get(), const_cast<char*>("purpose"),
                        const_cast<char*>(data_protection_key_purpose));
    return attributes;
}

Result<GObjectPtr<SecretService>> open_service() {
    GError* failure = nullptr;
    // A connection of its own for each use rather than libsecret's shared one, which would keep
    // a session with a keyring daemon that has since been restarted.
    GObjectPtr<SecretService> service(secret_service_open_sync(
        SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, &failure));
    if (!service) {
        return failure_from("no Secret Service on the session bus", failure);
    }
    trace_mark("Secret Service session opened");
    return service;
}

// Copies the loaded secret into SecretBytes only when its length equals the sealing key size; the
// SecretValue is released on return either way.
Result<SecretBytes> key_of(SecretItem* item) {
    // A locked item is never unlocked here: that would show a prompt.
    if (secret_item_get_locked(item) != FALSE) {
        return error("the keyring that holds the key is locked");
    }
    // A null value also covers an item whose secret was never loaded by the search.
    const SecretValuePtr value(secret_item_get_secret(item));
    if (!value) {
        return error("the key could not be loaded from the keyring");
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    if (bytes == nullptr || length != sealing_key_size()) {
        return error("the key in the keyring is damaged: it has the wrong size");
    }
    SecretBytes key(length);
    std::memcpy(key.data(), bytes, length);
    return key;
}

// The default collection, when it exists and is unlocked. Creating or unlocking one would ask
// the user, which this program never does.
Result<GObjectPtr<SecretCollection>> open_default_collection(SecretService* service) {
    GError* failure = nullptr;
    // A null collection with no error means the alias names no collection; with an error, the
    // lookup itself failed.
    GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &failure));
    if (!collection) {
        if (failure != nullptr) {
            return failure_from("the default keyring could not be opened", failure);
        }
        return error("the Secret Service has no default keyring");
    }
    if (secret_collection_get_locked(collection.get()) != FALSE) {
        return error("the default keyring is locked");
    }
    return collection;
}

// The key is made only after an unlocked default collection is found, and returned only once the
// item is stored, so a key the keyring did not take is never used to seal.
Result<SecretBytes> create_key(SecretService* service, GHashTable* attributes) {
    auto collection = open_default_collection(service);
    if (!collection.ok()) {
        return collection.error();
    }
    auto key = make_sealing_key();
    if (!key.ok()) {
        return key.error();
    }
    const SecretValuePtr value(secret_value_new(reinterpret_cast<const gchar*>(key.value().data()),
                                                static_cast<gssize>(key.value().size()), key_content_type));
    GError* failure = nullptr;
    const GObjectPtr<SecretItem> item(
        secret_item_create_sync(collection.value().get(), &data_protection_key_schema, attributes, key_label,
                                value.get(), SECRET_ITEM_CREATE_NONE, nullptr, &failure));
    if (!item) {
        return failure_from("the key could not be stored in the default keyring", failure);
    }
    return key;
}

Result<SecretBytes> find_key(bool create_when_missing) {
    auto service = open_service();
    if (!service.ok()) {
        return service.error();
    }
    const auto attributes = key_attributes();
    GError* failure = nullptr;
    // SECRET_SEARCH_LOAD_SECRETS fetches the secret in the same call, so key_of can read an
    // unlocked item without another request.
    const ItemListPtr items(secret_service_search_sync(service.value().get(), &data_protection_key_schema,
                                                       attributes.get(), SECRET_SEARCH_LOAD_SECRETS, nullptr,
                                                       &failure));
    if (failure != nullptr) {
        return failure_from("the keyring could not be searched for the key", failure);
    }
    // Only the first item in the list is used; its key is read, or its lock reported.
    if (items) {
        return key_of(static_cast<SecretItem*>(items->data));
    }
    // A newly made random key could never open data sealed earlier, so without a key the caller
    // learns that none exists instead.
    if (!create_when_missing) {
        return error("the keyring holds no key for the device credential");
    }
    return create_key(service.value().get(), attributes.get());
}

} // namespace

// The lock spans lookup, any creation and the sealing; the key is looked up afresh on each call
// and never cached here.
Result<SecretBytes> SecretDataProtection::protect(std::span<const unsigned char> plain) {
    const std::scoped_lock lock(m_key_lock);
    auto key = find_key(true);
    if (!key.ok()) {
        return key.error();
    }
    return seal_bytes(key.value(), plain);
}

// Never creates a key: fails when the keyring holds none, is locked, or did not seal these bytes.
Result<SecretBytes> SecretDataProtection::unprotect(std::span<const unsigned char> sealed) {
    const std::scoped_lock lock(m_key_lock);
    auto key = find_key(false);
    if (!key.ok()) {
        return key.error();
    }
    return open_bytes(key.value(), sealed);
}

} // namespace pebblewick::gtk
