/*
 * Takes a paused libsoup request away from libsoup and answers it directly on the socket.
 * refuse_and_close pauses the message and queues send_refusal for the loop's next turn. That step
 * steals the connection, writes the prebuilt response in one non-blocking send, shuts the write
 * side and hands the socket to a Drain. The Drain's readable source discards incoming bytes. Its
 * timer source limits how long that lasts, and the timer's destroy notify frees the whole drain.
 */
#include "devserve/refusal.h"

#include <string>

namespace sorv::devserve {
namespace {

constexpr std::size_t kMaxDrain = 1u << 20;
constexpr guint kDrainTimeoutMs = 500;

struct Refusal {
  SoupServerMessage* message;
  std::string bytes;
};

// Reads and drops what the peer still sends until it closes, a megabyte has
// come or half a second has passed; then closes. The timer owns the drain: it
// is freed when the timer goes, also when the loop itself ends first.
struct Drain {
  GSocket* socket;
  GIOStream* stream;
  GSource* readable = nullptr;
  GSource* timer = nullptr;
  std::size_t drained = 0;

  // Destroying the timer runs its destroy notify, release, so both ways a drain ends lead to the
  // same cleanup.
  void finish() { g_source_destroy(timer); }

  static void release(gpointer data) {
    auto* drain = static_cast<Drain*>(data);
    g_source_destroy(drain->readable);
    g_source_unref(drain->readable);
    // The readable source is destroyed first so that it does not dispatch again for a drain that
    // is deleted below.
    g_io_stream_close(drain->stream, nullptr, nullptr);
    g_object_unref(drain->stream);
    g_object_unref(drain->socket);
    delete drain;
  }

  static gboolean on_readable(GSocket* socket, GIOCondition, gpointer data) {
    auto* drain = static_cast<Drain*>(data);
    char sink[16 * 1024];
    while (true) {
      GError* error = nullptr;
      gssize n = g_socket_receive_with_blocking(socket, sink, sizeof sink, FALSE, nullptr, &error);
      // Would-block means nothing is waiting right now, so the drain waits for the next readable
      // event. End of stream (0), any other error, or reaching kMaxDrain ends the drain; for
      // example, after 64 full 16 KiB reads, drained reaches 1048576 and the loop stops.
      const bool later = n < 0 && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK);
      g_clear_error(&error);
      if (later) return G_SOURCE_CONTINUE;
      if (n <= 0 || (drain->drained += static_cast<std::size_t>(n)) >= kMaxDrain) break;
    }
    drain->finish();
    return G_SOURCE_REMOVE;
  }

  // Returning remove destroys the timer, which runs release.
  static gboolean on_timeout(gpointer) { return G_SOURCE_REMOVE; }
};

std::string response_bytes(const Response& refusal, bool head_only) {
  std::string out = "HTTP/1.1 " + std::to_string(refusal.status) + " " +
                    soup_status_get_phrase(static_cast<guint>(refusal.status)) + "\r\n";
  if (!refusal.content_type.empty()) out += "Content-Type: " + refusal.content_type + "\r\n";
  // Content-Length gives the body's size even for HEAD, where the body itself is left out.
  out += "Content-Length: " + std::to_string(refusal.body.size()) + "\r\n";
  for (const auto& [name, value] : refusal.headers) out += name + ": " + value + "\r\n";
  out += "Connection: close\r\n\r\n";
  if (!head_only) out.append(refusal.body.begin(), refusal.body.end());
  return out;
}

gboolean send_refusal(gpointer data) {
  auto* refusal = static_cast<Refusal*>(data);
  GSocket* socket = soup_server_message_get_socket(refusal->message);
  if (socket != nullptr) {
    g_object_ref(socket);
    GIOStream* stream = soup_server_message_steal_connection(refusal->message);
    // Small enough for the socket's buffer, which holds nothing else now.
    g_socket_send_with_blocking(socket, refusal->bytes.data(), refusal->bytes.size(), FALSE, nullptr,
                                nullptr);
    // Only the write side is shut, which ends the response for the client while reads stay open
    // for the drain.
    g_socket_shutdown(socket, FALSE, TRUE, nullptr);
    auto* drain = new Drain{socket, stream};
    GMainContext* context = g_main_context_get_thread_default();
    drain->readable = g_socket_create_source(socket, G_IO_IN, nullptr);
    g_source_set_callback(drain->readable, G_SOURCE_FUNC(Drain::on_readable), drain, nullptr);
    g_source_attach(drain->readable, context);
    drain->timer = g_timeout_source_new(kDrainTimeoutMs);
    g_source_set_callback(drain->timer, Drain::on_timeout, drain, Drain::release);
    g_source_attach(drain->timer, context);
    g_source_unref(drain->timer);
  }
  // When the socket is already gone, nothing is sent; the message reference taken in
  // refuse_and_close is dropped in both cases.
  g_object_unref(refusal->message);
  delete refusal;
  return G_SOURCE_REMOVE;
}

}  // namespace

void refuse_and_close(SoupServerMessage* message, const Response& refusal) {
  // Pausing stops libsoup from reading more of the body before the idle source takes over the
  // connection.
  soup_server_message_pause(message);
  const bool head_only = g_strcmp0(soup_server_message_get_method(message), "HEAD") == 0;
  auto* pending = new Refusal{SOUP_SERVER_MESSAGE(g_object_ref(message)), response_bytes(refusal, head_only)};
  GSource* idle = g_idle_source_new();
  g_source_set_callback(idle, send_refusal, pending, nullptr);
  g_source_attach(idle, g_main_context_get_thread_default());
  g_source_unref(idle);
}

}  // namespace sorv::devserve
