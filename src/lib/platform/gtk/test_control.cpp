// The test executable's control socket. The GUI tests reach the icon, its
// menu, the window and its dialogs through it (an icon inside a notification
// area is nothing a test can aim a click at); each line is delivered to the
// same handlers the toolkit's own events reach.
//
// One command a line, one JSON answer a line:
//   tray-icon click <left|right|middle> <down|up>
//   tray-icon double-click <left|right|middle>
//   tray-menu <item id>            choose a menu item ("show", "quit")
//   tray state                     icon present, tooltip, menu ids, menu open
//   window <minimize|close|state> [label]   (state: placement, page, loads ended)
//   dialogs                        the dialogs open over the windows
//   dialog-press <button label>    click a button of an open dialog
//   eval-js <body of an async function run in the window's page>
#include "platform/gtk/test_control.h"

#include <glib-unix.h>
#include <jsc/jsc.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "core/result.h"
#include "platform/gtk/gtk_platform.h"
#include "platform/gtk/test_control_dialogs.h"

namespace sorv::platform::gtk {
namespace {

using nlohmann::json;

std::string done() { return R"({"ok":true})"; }
std::string failed(const std::string& message) { return json{{"ok", false}, {"error", message}}.dump(); }

std::optional<MouseButton> parse_button(const std::string& word) {
  if (word == "left") return MouseButton::Left;
  if (word == "right") return MouseButton::Right;
  if (word == "middle") return MouseButton::Middle;
  return std::nullopt;
}

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Main-frame loads that the view has finished or given up on (refused, or
// failed) since the control first looked at it. A test that sends the page
// somewhere waits for this number to move before it looks where the page is.
int finished_loads(WebKitWebView* view) {
  constexpr const char* kKey = "sorv-test-finished-loads";
  auto* count = static_cast<int*>(g_object_get_data(G_OBJECT(view), kKey));
  if (count == nullptr) {
    count = new int(0);
    g_object_set_data_full(G_OBJECT(view), kKey, count, [](gpointer p) { delete static_cast<int*>(p); });
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                       if (event == WEBKIT_LOAD_FINISHED) ++*static_cast<int*>(data);
                     }),
                     count);
  }
  return *count;
}

json window_state(BrowserWindow& window) {
  Position p = window.outer_position();
  Size s = window.inner_size();
  GtkWindow* gtk = window.gtk_window();
  return json{
      {"ok", true},
      {"label", window.label()},
      {"visible", window.is_visible()},
      {"minimized", window.is_minimized()},
      {"maximized", window.is_maximized()},
      {"fullscreen", window.is_fullscreen()},
      {"decorated", window.is_decorated()},
      {"focused", gtk != nullptr && gtk_window_is_active(gtk)},
      {"x", p.x},
      {"y", p.y},
      {"width", s.width},
      {"height", s.height},
      {"title", gtk != nullptr ? gtk_window_get_title(gtk) : ""},
      {"url", window.page_url()},
      {"zoom", window.web_view() != nullptr ? webkit_web_view_get_zoom_level(window.web_view()) : 0.0},
      {"loads", window.web_view() != nullptr ? finished_loads(window.web_view()) : 0}};
}

// The window the commands reach when they name none: "main", unless the test
// gave the window another label.
std::string default_label() { return test_window_label().value_or("main"); }

}  // namespace

class ControlSocket final : public TestControl {
 public:
  // Listens on a Unix socket at `path` that only this user may open.
  static Result<std::unique_ptr<ControlSocket>> start(GtkPlatform& platform, const std::string& path);
  ~ControlSocket() override;
  ControlSocket(const ControlSocket&) = delete;
  ControlSocket& operator=(const ControlSocket&) = delete;

 private:
  struct Client {
    int fd = -1;
    unsigned source = 0;
    std::string pending;
  };

  ControlSocket(GtkPlatform& platform, std::string path, int fd);
  void accept_client();
  void read_client(int id);
  void drop_client(int id);
  void handle(int id, const std::string& line);
  std::string handle_tray(const std::vector<std::string>& words);
  std::string handle_window(const std::vector<std::string>& words);
  void answer(int id, const std::string& json);
  void eval_js(int id, const std::string& body);

  GtkPlatform& platform_;
  std::string path_;
  int listen_fd_;
  unsigned listen_source_ = 0;
  int next_id_ = 1;
  std::map<int, Client> clients_;
  std::shared_ptr<ControlSocket*> self_;  // lets late script answers find out that the control is gone
};

Result<std::unique_ptr<ControlSocket>> ControlSocket::start(GtkPlatform& platform, const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof(address.sun_path)) return make_error("control socket path too long: " + path);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return make_error(std::string("control socket: ") + std::strerror(errno));
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ::unlink(path.c_str());
  // The socket is created owner-only before it listens, so no other user
  // can connect in between.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
    std::string reason = std::strerror(errno);
    ::close(fd);
    return make_error("control socket " + path + ": " + reason);
  }
  return std::unique_ptr<ControlSocket>(new ControlSocket(platform, path, fd));
}

ControlSocket::ControlSocket(GtkPlatform& platform, std::string path, int fd)
    : platform_(platform),
      path_(std::move(path)),
      listen_fd_(fd),
      self_(std::make_shared<ControlSocket*>(this)) {
  listen_source_ = g_unix_fd_add(
      listen_fd_, G_IO_IN,
      [](gint, GIOCondition, gpointer self) -> gboolean {
        static_cast<ControlSocket*>(self)->accept_client();
        return G_SOURCE_CONTINUE;
      },
      this);
}

ControlSocket::~ControlSocket() {
  *self_ = nullptr;
  while (!clients_.empty()) drop_client(clients_.begin()->first);
  g_source_remove(listen_source_);
  ::close(listen_fd_);
  ::unlink(path_.c_str());
}

void ControlSocket::accept_client() {
  int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  int id = next_id_++;
  struct Key {
    ControlSocket* control;
    int id;
  };
  unsigned source = g_unix_fd_add_full(
      G_PRIORITY_DEFAULT, fd, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR),
      [](gint, GIOCondition, gpointer data) -> gboolean {
        auto* key = static_cast<Key*>(data);
        key->control->read_client(key->id);
        return G_SOURCE_CONTINUE;
      },
      new Key{this, id}, [](gpointer data) { delete static_cast<Key*>(data); });
  clients_[id] = Client{fd, source, {}};
}

void ControlSocket::read_client(int id) {
  auto it = clients_.find(id);
  if (it == clients_.end()) return;
  char buffer[4096];
  ssize_t n = ::read(it->second.fd, buffer, sizeof(buffer));
  if (n <= 0) return drop_client(id);
  it->second.pending.append(buffer, static_cast<std::size_t>(n));
  std::vector<std::string> lines;
  for (std::size_t end; (end = it->second.pending.find('\n')) != std::string::npos;) {
    lines.push_back(it->second.pending.substr(0, end));
    it->second.pending.erase(0, end + 1);
  }
  for (const auto& line : lines) handle(id, line);
}

void ControlSocket::drop_client(int id) {
  auto it = clients_.find(id);
  if (it == clients_.end()) return;
  g_source_remove(it->second.source);  // before close, so the number cannot be watched again by mistake
  ::close(it->second.fd);
  clients_.erase(it);
}

void ControlSocket::answer(int id, const std::string& text) {
  auto it = clients_.find(id);
  if (it == clients_.end()) return;
  std::string line = text + "\n";
  for (std::size_t sent = 0; sent < line.size();) {
    ssize_t n = ::send(it->second.fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return drop_client(id);
    sent += static_cast<std::size_t>(n);
  }
}

void ControlSocket::handle(int id, const std::string& line) {
  if (line.rfind("eval-js ", 0) == 0) return eval_js(id, line.substr(8));
  auto words = words_of(line);
  words.resize(std::max<std::size_t>(words.size(), 4));
  if (words[0] == "tray-icon" || words[0] == "tray-menu" || words[0] == "tray")
    return answer(id, handle_tray(words));
  if (words[0] == "window") return answer(id, handle_window(words));
  if (words[0] == "dialogs") return answer(id, json{{"ok", true}, {"dialogs", open_dialogs()}}.dump());
  if (line.rfind("dialog-press ", 0) == 0) {
    const std::string label = line.substr(13);
    return answer(id, press_dialog_button(label) ? done() : failed("no dialog button " + label));
  }
  answer(id, failed("unknown command: " + line));
}

std::string ControlSocket::handle_tray(const std::vector<std::string>& words) {
  StatusIcon* tray = platform_.status_icon();
  if (tray == nullptr) return failed("no notification-area icon");
  if (words[0] == "tray-menu")
    return tray->activate_item(words[1]) ? done() : failed("no menu item " + words[1]);
  if (words[0] == "tray" && words[1] == "state") {
    return json{{"ok", true},
                {"present", true},
                {"embedded", tray->embedded()},
                {"tooltip", tray->tooltip()},
                {"menu", tray->menu_ids()},
                {"menu_open", tray->menu_open()}}
        .dump();
  }
  auto button = parse_button(words[2]);
  if (words[0] != "tray-icon" || !button) return failed("unknown tray command");
  if (words[1] == "double-click") {
    tray->button_pressed(*button, true);
  } else if (words[1] == "click" && words[3] == "down") {
    tray->button_pressed(*button, false);
  } else if (words[1] == "click" && words[3] == "up") {
    tray->button_released(*button);
  } else {
    return failed("unknown tray command");
  }
  return done();
}

std::string ControlSocket::handle_window(const std::vector<std::string>& words) {
  BrowserWindow* window = platform_.browser_window(words[2].empty() ? default_label() : words[2]);
  if (window == nullptr) return failed("no window");
  if (words[1] == "state") return window_state(*window).dump();
  if (words[1] == "minimize") {
    window->minimize();
  } else if (words[1] == "close") {
    window->request_close();
  } else {
    return failed("unknown window command");
  }
  return done();
}

void ControlSocket::eval_js(int id, const std::string& body) {
  BrowserWindow* window = platform_.browser_window(default_label());
  if (window == nullptr || window->web_view() == nullptr) return answer(id, failed("no window"));
  struct Call {
    std::weak_ptr<ControlSocket*> control;
    int id;
  };
  webkit_web_view_call_async_javascript_function(
      window->web_view(), body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
        auto alive = call->control.lock();
        std::string reply;
        if (value == nullptr) {
          reply = failed(error != nullptr ? error->message : "script failed");
        } else {
          char* text = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
          json parsed = text != nullptr ? json::parse(text, nullptr, false) : json(nullptr);
          reply = json{{"ok", true}, {"value", parsed.is_discarded() ? json(nullptr) : parsed}}.dump();
          g_free(text);
          g_object_unref(value);
        }
        g_clear_error(&error);
        if (alive && *alive != nullptr) (*alive)->answer(call->id, reply);
      },
      new Call{self_, id});
}

std::unique_ptr<TestControl> start_test_control(GtkPlatform& platform) {
  const char* path = std::getenv("SORV_TEST_CONTROL");
  if (path == nullptr || *path == '\0') return nullptr;
  auto control = ControlSocket::start(platform, path);
  if (control) return std::move(control.value());
  std::fprintf(stderr, "%s\n", control.error().message.c_str());
  return nullptr;
}

std::optional<std::string> test_window_label() {
  const char* label = std::getenv("SORV_TEST_WINDOW_LABEL");
  if (label == nullptr || *label == '\0') return std::nullopt;
  return std::string(label);
}

std::optional<std::string> test_page() {
  const char* page = std::getenv("SORV_TEST_PAGE");
  if (page == nullptr || *page == '\0') return std::nullopt;
  return std::string(page);
}

}  // namespace sorv::platform::gtk
