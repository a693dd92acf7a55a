/*
 * Checks the lengths before CRYPTO_memcmp, which would otherwise read past the end of a shorter
 * view.
 */
#include "remote-core/secret_compare.h"

#include <openssl/crypto.h>

namespace ormavel_remote_core::crypto {

bool secrets_equal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace ormavel_remote_core::crypto
