#pragma once
// Refusing a request on its head, or in the middle of its body: libsoup would
// read a whole announced body before it answers, so the connection is taken
// from it, the refusal written and the connection closed. What the client
// still sends is read and dropped for a moment first, so that closing does
// not reset the connection before the client has read the refusal.

#include <libsoup/soup.h>

#include "devserve/routes.h"

namespace sorv::devserve {

// Stops reading `message` at once; the refusal goes out from the loop's next
// turn. Called on the loop's thread, from a handler, a signal or a timer.
void refuse_and_close(SoupServerMessage* message, const Response& refusal);

}  // namespace sorv::devserve
