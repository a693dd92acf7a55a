#include <libsecret/secret.h>

#include "platform/credential_store.h"

namespace ormavel::platform {
namespace {

// Entries are found by these two attributes; the schema name keeps them apart from other programs'.
const SecretSchema* schema() {
  static const SecretSchema value = {
      "com.ormavel.Credential",
      SECRET_SCHEMA_NONE,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &value;
}

std::string take_message(GError* error) {
  std::string message = error && error->message ? error->message : "unknown error";
  g_clear_error(&error);
  return message;
}

class SecretServiceStore final : public CredentialStore {
 public:
  CredentialRead read(const std::string& service, const std::string& account) override {
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "service", service.c_str(), "account",
                                                account.c_str(), nullptr);
    if (error) return {CredentialRead::State::unavailable, {}, take_message(error)};
    if (!secret) return {CredentialRead::State::missing, {}, {}};
    CredentialRead result{CredentialRead::State::value, secret, {}};
    secret_password_free(secret);
    return result;
  }

  std::optional<std::string> write(const std::string& service, const std::string& account,
                                   const std::string& secret) override {
    GError* error = nullptr;
    const std::string label = "Ormavel: " + service;
    const gboolean stored =
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
                                   &error, "service", service.c_str(), "account", account.c_str(), nullptr);
    if (error) return take_message(error);
    if (!stored) return std::string("the secret service did not store the entry");
    return std::nullopt;
  }

  std::optional<std::string> remove(const std::string& service, const std::string& account) override {
    GError* error = nullptr;
    // False without an error means there was nothing to remove.
    secret_password_clear_sync(schema(), nullptr, &error, "service", service.c_str(), "account", account.c_str(),
                               nullptr);
    if (error) return take_message(error);
    return std::nullopt;
  }
};

}  // namespace

std::shared_ptr<CredentialStore> make_secret_service_store() { return std::make_shared<SecretServiceStore>(); }

}  // namespace ormavel::platform
