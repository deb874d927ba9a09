/*
 * Makes the bridge token from 32 kernel random bytes written as hexadecimal, and compares a
 * presented token with it without stopping at the first difference.
 */
#include "devserve/token.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace sorv::devserve {

Result<std::string> make_bridge_token() {
  unsigned char bytes[32];
  std::size_t filled = 0;
  // getrandom may fill fewer bytes than asked or be cut short by a signal, so the loop retries on
  // EINTR and carries on from the bytes already filled.
  while (filled < sizeof bytes) {
    ssize_t n = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      return make_error(std::string("no random bytes for the bridge token: ") + std::strerror(errno));
    filled += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    // Each byte gives two lowercase digits, high half first: 0xA7 becomes "a7".
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

bool same_token(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // OR-ing every XOR keeps the loop going over all bytes; diff stays zero only if each pair
  // matched.
  for (std::size_t i = 0; i < a.size(); ++i)
    diff = static_cast<unsigned char>(diff |
                                      (static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i])));
  return diff == 0;
}

}  // namespace sorv::devserve
