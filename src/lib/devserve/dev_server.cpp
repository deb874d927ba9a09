// The development server on libsoup: libsoup reads and writes HTTP/1.1 and
// the bridge socket's WebSocket on the server's own loop thread; this file
// keeps what is the shell's: the checks on every head, the limits, and the
// hand-over of calls to the bridge's workers and of their answers back.
#include "devserve/dev_server.h"

#include <arpa/inet.h>
#include <libsoup/soup.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <unordered_set>

#include "core/text.h"
#include "devserve/loop.h"
#include "devserve/refusal.h"
#include "devserve/routes.h"
#include "devserve/socket_bridge.h"
#include "devserve/token.h"

namespace sorv::devserve {
namespace {

constexpr int kListenQueue = 1024;
// How long a stop waits for answers already under way and for sockets to
// close, and how often it looks.
constexpr int kStopGraceMs = 1000;
constexpr int kStopPollMs = 10;
// Characters that stay as they are when a decoded path is encoded again.
constexpr const char* kPathCharacters = "!$&'()*+,;=:@/";
constexpr const char* kExchangeKey = "sorv-exchange";

std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

class Server;

// One request on its way through the server, kept on its message.
struct Exchange {
  enum class State { Head, Queued, Admitted, Answering, Answered, Refused, Done };

  Exchange(Server& owner, SoupServerMessage* m, GMainContext* context);

  Server& server;
  SoupServerMessage* message;
  State state = State::Head;
  bool holds_turn = false;
  bool reads_body = false;
  std::size_t body_limit = 0;
  Request request;  // its head, and its body as it arrives
  Deadline deadline;
};

Exchange* exchange_of(SoupServerMessage* message) {
  return static_cast<Exchange*>(g_object_get_data(G_OBJECT(message), kExchangeKey));
}

// A reference to a message that a worker carries to the loop and back; it is
// dropped on the loop's thread once the answer is delivered.
struct HeldMessage {
  explicit HeldMessage(SoupServerMessage* m) : message(SOUP_SERVER_MESSAGE(g_object_ref(m))) {}
  ~HeldMessage() { g_object_unref(message); }
  HeldMessage(const HeldMessage&) = delete;
  HeldMessage& operator=(const HeldMessage&) = delete;
  SoupServerMessage* message;
};

// The request as the routes read it: soup hands over the path decoded, so it
// is encoded again for the one strict decoding that the bridge's wire form
// and the asset lookup each do.
Request request_of(SoupServerMessage* message) {
  Request request;
  request.method = soup_server_message_get_method(message);
  GUri* uri = soup_server_message_get_uri(message);
  char* path = g_uri_escape_string(g_uri_get_path(uri), kPathCharacters, FALSE);
  request.target = path;
  g_free(path);
  if (const char* query = g_uri_get_query(uri)) request.target += std::string("?") + query;
  SoupMessageHeadersIter at;
  soup_message_headers_iter_init(&at, soup_server_message_get_request_headers(message));
  const char* name;
  const char* value;
  while (soup_message_headers_iter_next(&at, &name, &value)) {
    auto [it, inserted] = request.headers.emplace(text::ascii_lower(name), value);
    if (!inserted) it->second += std::string(", ") + value;
  }
  return request;
}

void set_response(SoupServerMessage* message, Response response) {
  soup_server_message_set_status(message, static_cast<guint>(response.status), nullptr);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  if (!response.content_type.empty())
    soup_message_headers_replace(headers, "Content-Type", response.content_type.c_str());
  for (const auto& [name, value] : response.headers)
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  if (response.status == 204) return;
  soup_message_headers_set_content_length(headers, static_cast<goffset>(response.body.size()));
  if (response.body.empty()) return;
  // The body goes out of the answer's own buffer, not a copy of it.
  auto* owned = new bridge::Bytes(std::move(response.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<bridge::Bytes*>(data); }, owned);
  soup_message_body_append_bytes(soup_server_message_get_response_body(message), bytes);
  g_bytes_unref(bytes);
}

class Server final : public DevServer {
 public:
  Server(DevBackend backend, int port, std::string token, ServerLimits limits)
      : backend_(std::move(backend)),
        port_(port),
        limits_(limits),
        context_{backend_, std::move(token), "127.0.0.1:" + std::to_string(port),
                 "http://127.0.0.1:" + std::to_string(port)},
        sockets_(context_, loop_.mailbox()) {}
  ~Server() override { stop(); }

  std::string url() const override { return context_.origin + "/"; }
  int port() const override { return port_; }
  std::string token() const override { return context_.token; }

  // Serves `listener` (bound and listening) from the loop's thread.
  Result<void> start(GSocket* listener) {
    std::promise<std::string> listening;
    loop_.start([this, listener, &listening] {
      GError* error = nullptr;
      if (!serve(listener, &error)) {
        listening.set_value(error ? error->message : "cannot serve");
        g_clear_error(&error);
        close_server();
        return false;
      }
      listening.set_value("");
      return true;
    });
    std::string failure = listening.get_future().get();
    if (failure.empty()) return ok();
    loop_.join();
    stopped_ = true;
    return make_error("cannot serve on " + context_.host + ": " + failure);
  }

  void stop() override {
    std::lock_guard lock(stop_mutex_);
    if (stopped_) return;
    stopped_ = true;
    loop_.mailbox()->post([this] { begin_stop(); });
    loop_.join();
  }

  // Called by the exchange's deadline, on the loop's thread.
  void deadline_passed(Exchange& exchange) {
    switch (exchange.state) {
      case Exchange::State::Head:
        // A head that does not come in time: the connection is cut, as a
        // client that never spoke has nothing to be answered.
        if (GSocket* socket = soup_server_message_get_socket(exchange.message))
          g_socket_shutdown(socket, TRUE, TRUE, nullptr);
        break;
      case Exchange::State::Queued:
        refuse(exchange, Response::text(503, "the development server is busy"));
        break;
      case Exchange::State::Admitted:
        refuse(exchange, Response::text(408, "request timed out"));
        break;
      default:
        break;
    }
  }

 private:
  bool serve(GSocket* listener, GError** error) {
    soup_ = soup_server_new("server-header", nullptr, nullptr);
    // Frames as the page sends them, without compression.
    soup_server_remove_websocket_extension(soup_, SOUP_TYPE_WEBSOCKET_EXTENSION_DEFLATE);
    g_signal_connect(soup_, "request-started", G_CALLBACK(on_request_started), this);
    g_signal_connect(soup_, "request-read", G_CALLBACK(on_read), this);
    g_signal_connect(soup_, "request-finished", G_CALLBACK(on_done), this);
    g_signal_connect(soup_, "request-aborted", G_CALLBACK(on_done), this);
    for (const char* path : {static_cast<const char*>(nullptr), kSocketPath.data()}) {
      soup_server_add_early_handler(soup_, path, on_head, this, nullptr);
      soup_server_add_handler(soup_, path, on_request, this, nullptr);
    }
    char* protocols[] = {const_cast<char*>(kSocketProtocol), nullptr};
    soup_server_add_websocket_handler(soup_, kSocketPath.data(), nullptr, protocols, on_socket, this,
                                      nullptr);
    return soup_server_listen_socket(soup_, listener, static_cast<SoupServerListenOptions>(0), error);
  }

  void close_server() {
    if (soup_ == nullptr) return;
    soup_server_disconnect(soup_);
    g_object_unref(soup_);
    soup_ = nullptr;
  }

  // ---- a request's way ------------------------------------------------------

  static void on_request_started(SoupServer*, SoupServerMessage* message, gpointer data) {
    auto& server = *static_cast<Server*>(data);
    auto* exchange = new Exchange(server, message, server.loop_.context());
    g_object_set_data_full(G_OBJECT(message), kExchangeKey, exchange,
                           [](gpointer e) { delete static_cast<Exchange*>(e); });
    if (GSocket* socket = soup_server_message_get_socket(message))
      g_socket_set_option(socket, IPPROTO_TCP, TCP_NODELAY, 1, nullptr);
    exchange->deadline.arm_in(server.limits_.head_timeout_ms);
  }

  // The head is read, the body not yet: everything that can be refused is
  // refused here.
  static void on_head(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer data) {
    auto& server = *static_cast<Server*>(data);
    Exchange* exchange = exchange_of(message);
    if (exchange == nullptr || exchange->state != Exchange::State::Head) return;
    exchange->deadline.clear();
    exchange->request = request_of(message);
    const Request& head = exchange->request;
    if (server.stopping_)
      return server.refuse(*exchange, Response::text(503, "the development server is stopping"));
    if (auto refused = refusal_on_head(server.context_, head))
      return server.refuse(*exchange, std::move(*refused));
    const bool upgrade = is_socket_upgrade(head);
    if (upgrade && server.sockets_.open_count() >= server.limits_.max_sockets)
      return server.refuse(*exchange, Response::text(503, "too many bridge sockets are open"));
    exchange->reads_body = !upgrade && announces_body(head);
    exchange->body_limit = is_bridge_call(head) ? kMaxBridgeBody : 0;
    if (exchange->reads_body) {
      exchange->request.body.reserve(announced_length(head).value_or(0));
      g_signal_connect(message, "got-chunk", G_CALLBACK(on_chunk), &server);
    }
    if (server.turns_taken_ < server.limits_.max_requests) return server.admit(*exchange);
    exchange->state = Exchange::State::Queued;
    soup_server_message_pause(message);
    server.queue_.push_back(exchange);
    exchange->deadline.arm_in(server.limits_.turn_timeout_ms);
  }

  void admit(Exchange& exchange) {
    exchange.state = Exchange::State::Admitted;
    exchange.holds_turn = true;
    ++turns_taken_;
    if (exchange.reads_body) {
      // The body is gathered here, chunk by chunk, so that its limit holds
      // while it arrives.
      soup_message_body_set_accumulate(soup_server_message_get_request_body(exchange.message), FALSE);
      exchange.deadline.arm_in(limits_.body_idle_timeout_ms);
    }
  }

  void release_turn(Exchange& exchange) {
    if (!exchange.holds_turn) return;
    exchange.holds_turn = false;
    --turns_taken_;
    while (!stopping_ && turns_taken_ < limits_.max_requests && !queue_.empty()) {
      Exchange* next = queue_.front();
      queue_.pop_front();
      next->deadline.clear();
      admit(*next);
      soup_server_message_unpause(next->message);
    }
  }

  static void on_chunk(SoupServerMessage* message, GBytes* chunk, gpointer data) {
    auto& server = *static_cast<Server*>(data);
    Exchange* exchange = exchange_of(message);
    if (exchange == nullptr || exchange->state != Exchange::State::Admitted) return;
    gsize size = 0;
    const auto* bytes = static_cast<const std::uint8_t*>(g_bytes_get_data(chunk, &size));
    bridge::Bytes& body = exchange->request.body;
    if (body.size() + size > exchange->body_limit)
      return server.refuse(*exchange, Response::text(413, "request too large"));
    body.insert(body.end(), bytes, bytes + size);
    exchange->deadline.arm_in(server.limits_.body_idle_timeout_ms);
  }

  static void on_read(SoupServer*, SoupServerMessage* message, gpointer) {
    if (Exchange* exchange = exchange_of(message)) exchange->deadline.clear();
  }

  static void on_request(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer data) {
    auto& server = *static_cast<Server*>(data);
    Exchange* exchange = exchange_of(message);
    if (exchange == nullptr || exchange->state != Exchange::State::Admitted) return;
    Request request = std::move(exchange->request);
    if (is_socket_upgrade(request)) return;  // libsoup answers the handshake
    if (request.method == "OPTIONS" || !is_bridge_call(request))
      return set_response(message, answer_page(server.context_, request));
    auto call = bridge_request(server.context_, request);
    if (auto* refused = std::get_if<Response>(&call)) return set_response(message, std::move(*refused));
    server.invoke(*exchange, std::get<bridge::InvokeRequest>(std::move(call)));
  }

  // Runs the call on the bridge; the message waits, paused, for the answer.
  void invoke(Exchange& exchange, bridge::InvokeRequest call) {
    exchange.state = Exchange::State::Answering;
    soup_server_message_pause(exchange.message);
    answering_.insert(&exchange);
    auto held = std::make_shared<HeldMessage>(exchange.message);
    std::function<void(bridge::InvokeResponse)> respond = [this, mailbox = loop_.mailbox(),
                                                           held](bridge::InvokeResponse response) mutable {
      if (!held) return;  // answered once already
      // The answer is written out on the worker, not on the loop.
      auto answer = std::make_shared<Response>(from_wire(bridge::wire::to_answer(std::move(response))));
      mailbox->post([this, held = std::move(held), answer] { deliver(held->message, std::move(*answer)); });
    };
    // Every call must settle, even when the bridge itself fails to take it.
    try {
      backend_.invoke(std::move(call), respond);
    } catch (const std::exception& e) {
      respond(bridge::InvokeResponse::failure(e.what()));
    }
  }

  void deliver(SoupServerMessage* message, Response response) {
    Exchange* exchange = exchange_of(message);
    if (exchange == nullptr || exchange->state != Exchange::State::Answering) return;
    exchange->state = Exchange::State::Answered;
    answering_.erase(exchange);
    set_response(message, std::move(response));
    soup_server_message_unpause(message);
  }

  void refuse(Exchange& exchange, Response refusal) {
    const bool queued = exchange.state == Exchange::State::Queued;
    exchange.state = Exchange::State::Refused;
    exchange.deadline.clear();
    if (queued) std::erase(queue_, &exchange);
    release_turn(exchange);
    refuse_and_close(exchange.message, refusal);
  }

  static void on_done(SoupServer*, SoupServerMessage* message, gpointer data) {
    auto& server = *static_cast<Server*>(data);
    Exchange* exchange = exchange_of(message);
    if (exchange == nullptr || exchange->state == Exchange::State::Done) return;
    if (exchange->state == Exchange::State::Queued) std::erase(server.queue_, exchange);
    exchange->state = Exchange::State::Done;
    exchange->deadline.clear();
    server.answering_.erase(exchange);
    server.release_turn(*exchange);
  }

  static void on_socket(SoupServer*, SoupServerMessage* message, const char*,
                        SoupWebsocketConnection* connection, gpointer data) {
    auto& server = *static_cast<Server*>(data);
    if (Exchange* exchange = exchange_of(message)) server.release_turn(*exchange);
    server.sockets_.adopt(connection);
    if (server.stopping_) server.sockets_.close_all();
  }

  // ---- stopping --------------------------------------------------------------

  void begin_stop() {
    stopping_ = true;
    for (Exchange* exchange : std::vector<Exchange*>(queue_.begin(), queue_.end()))
      refuse(*exchange, Response::text(503, "the development server is stopping"));
    for (Exchange* exchange : std::vector<Exchange*>(answering_.begin(), answering_.end()))
      deliver(exchange->message,
              from_wire(bridge::wire::refusal_answer(503, "the development server is stopping")));
    sockets_.close_all();
    stop_began_ = g_get_monotonic_time();
    stop_check_ = std::make_unique<Deadline>(loop_.context(), [this] { check_stopped(); });
    check_stopped();
  }

  // Ends the loop once the answers under way are out and the sockets have
  // closed, or the grace has passed.
  void check_stopped() {
    const bool settled = turns_taken_ == 0 && sockets_.open_count() == 0;
    if (!settled && g_get_monotonic_time() - stop_began_ < kStopGraceMs * 1000) {
      stop_check_->arm_in(kStopPollMs);
      return;
    }
    sockets_.end_all();
    close_server();
    loop_.quit();
  }

  DevBackend backend_;
  int port_;
  ServerLimits limits_;
  RouteContext context_;
  LoopThread loop_;
  BridgeSockets sockets_;
  SoupServer* soup_ = nullptr;
  std::size_t turns_taken_ = 0;
  std::deque<Exchange*> queue_;
  std::unordered_set<Exchange*> answering_;
  bool stopping_ = false;
  gint64 stop_began_ = 0;
  std::unique_ptr<Deadline> stop_check_;
  std::mutex stop_mutex_;
  bool stopped_ = false;
};

Exchange::Exchange(Server& owner, SoupServerMessage* m, GMainContext* context)
    : server(owner), message(m), deadline(context, [this] { server.deadline_passed(*this); }) {}

}  // namespace

Result<std::unique_ptr<DevServer>> start_dev_server(DevBackend backend, int port, ServerLimits limits) {
  if (port < 0 || port > 65535) return make_error("invalid port " + std::to_string(port));
  auto token = make_bridge_token();
  if (!token) return token.error();
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return make_error(system_error("cannot open a socket"));
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, kListenQueue) != 0) {
    auto error = make_error(system_error("cannot listen on 127.0.0.1:" + std::to_string(port)));
    close(fd);
    return error;
  }
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  GError* error = nullptr;
  GSocket* listener = g_socket_new_from_fd(fd, &error);
  if (listener == nullptr) {
    auto failure = make_error(std::string("cannot serve the listening socket: ") + error->message);
    g_error_free(error);
    close(fd);
    return failure;
  }
  auto server =
      std::make_unique<Server>(std::move(backend), ntohs(address.sin_port), std::move(token.value()), limits);
  auto started = server->start(listener);
  g_object_unref(listener);
  if (!started) return started.error();
  return std::unique_ptr<DevServer>(std::move(server));
}

}  // namespace sorv::devserve
