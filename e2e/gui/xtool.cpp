// X11 helpers of the GUI tests and benchmarks, each answering in JSON on
// standard output:
//
//   sorv-xtool drop <window> file <path> [x y]   drags a file onto the window
//                                                (its centre, or x, y inside it)
//   sorv-xtool drop <window> url <address> [x y] the same with a link
//   sorv-xtool drop <window> text <text> [x y]   the same with a piece of text
//   sorv-xtool owner <selection>                 the window that owns a selection (0: none)
//   sorv-xtool watch                             one line per change of a top-level window
//   sorv-xtool paint <title> <colours>           waits for the window titled <title>,
//                                                then for its first frame with at
//                                                least <colours> distinct colours
//   sorv-xtool keys [window]                     presses the keys named on each line of
//                                                standard input ("BackSpace", "1",
//                                                "ctrl+a") through XTEST, into the window
//                                                that has the input focus; one line per key
//                                                with the monotonic clock's time (ms) just
//                                                before the press reached the server; with
//                                                a window, also one line per rectangle drawn
//                                                into it (DAMAGE), with the time it was seen
//
// The drag source speaks the XDND protocol itself, as a file manager or a
// browser would: it offers its data on the XdndSelection, moves over the
// target, drops, and reports what the target answered.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double epoch_ms() {
  timeval now{};
  gettimeofday(&now, nullptr);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_usec) / 1000.0;
}

std::string json_text(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

Atom atom(Display* d, const char* name) { return XInternAtom(d, name, False); }

std::string atom_name(Display* d, Atom a) {
  if (a == None) return "None";
  char* name = XGetAtomName(d, a);
  std::string copy = name != nullptr ? name : "";
  if (name != nullptr) XFree(name);
  return copy;
}

// Waits for the next event, at most until `deadline`.
bool next_event(Display* d, XEvent& event, Clock::time_point deadline) {
  while (XPending(d) == 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left));
  }
  XNextEvent(d, &event);
  return true;
}

// A server time stamp, which owning a selection needs: the time of a
// property change of our own.
Time server_time(Display* d, Window w) {
  unsigned char nothing = 0;
  XChangeProperty(d, w, XA_WM_NAME, XA_STRING, 8, PropModeAppend, &nothing, 0);
  XEvent event;
  while (true) {
    XWindowEvent(d, w, PropertyChangeMask, &event);
    if (event.type == PropertyNotify) return event.xproperty.time;
  }
}

std::string window_title(Display* d, Window w) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(d, w, atom(d, "_NET_WM_NAME"), 0, 1024, False, atom(d, "UTF8_STRING"), &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return title;
}

// ---- drop ------------------------------------------------------------------

struct Drag {
  Display* d = nullptr;
  Window source = None;
  Window target = None;
  std::vector<Atom> types;
  std::string data;
  Time time = CurrentTime;
  std::vector<std::string> requested;
  bool status = false, accepted = false, finished = false, finish_accepted = false;
  std::string action = "none";

  void send(const char* message, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = atom(d, message);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(source);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(d, target, False, NoEventMask, &event);
    XFlush(d);
  }

  void answer_request(const XSelectionRequestEvent& request) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    Atom property = request.property != None ? request.property : request.target;
    requested.push_back(atom_name(d, request.target));
    if (request.target == atom(d, "TARGETS")) {
      std::vector<Atom> offered = types;
      offered.push_back(atom(d, "TARGETS"));
      XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(offered.data()), static_cast<int>(offered.size()));
      reply.xselection.property = property;
    } else {
      for (Atom type : types) {
        if (type != request.target) continue;
        XChangeProperty(d, request.requestor, property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
        reply.xselection.property = property;
      }
    }
    XSendEvent(d, request.requestor, False, NoEventMask, &reply);
    XFlush(d);
  }

  // Serves the target until it sends `message` or the deadline passes.
  bool await(const char* message, Clock::time_point deadline) {
    XEvent event;
    while (next_event(d, event, deadline)) {
      if (event.type == SelectionRequest) {
        answer_request(event.xselectionrequest);
      } else if (event.type == ClientMessage && event.xclient.message_type == atom(d, message)) {
        if (std::strcmp(message, "XdndStatus") == 0) {
          status = true;
          accepted = (event.xclient.data.l[1] & 1) != 0;
          action = atom_name(d, static_cast<Atom>(event.xclient.data.l[4]));
        } else {
          finished = true;
          finish_accepted = (event.xclient.data.l[1] & 1) != 0;
        }
        return true;
      }
    }
    return false;
  }
};

int drop(Display* d, Window target, const std::string& kind, const std::string& payload, int at_x, int at_y) {
  Window root = DefaultRootWindow(d);
  Drag drag;
  drag.d = d;
  drag.source = XCreateSimpleWindow(d, root, -10, -10, 1, 1, 0, 0, 0);
  drag.target = target;
  if (kind == "file") {
    drag.types = {atom(d, "text/uri-list")};
    drag.data = "file://" + payload + "\r\n";
  } else if (kind == "url") {  // a link, as a browser offers one
    drag.types = {atom(d, "text/uri-list"), atom(d, "UTF8_STRING"), atom(d, "text/plain")};
    drag.data = payload + "\r\n";
  } else {
    drag.types = {atom(d, "UTF8_STRING"), atom(d, "text/plain;charset=utf-8"), atom(d, "text/plain")};
    drag.data = payload;
  }
  XSelectInput(d, drag.source, PropertyChangeMask);
  drag.time = server_time(d, drag.source);
  XSetSelectionOwner(d, atom(d, "XdndSelection"), drag.source, drag.time);
  XChangeProperty(d, drag.source, atom(d, "XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(drag.types.data()), static_cast<int>(drag.types.size()));

  XWindowAttributes attributes{};
  XGetWindowAttributes(d, target, &attributes);
  int x = 0, y = 0;
  Window child = None;
  if (at_x < 0) at_x = attributes.width / 2;
  if (at_y < 0) at_y = attributes.height / 2;
  XTranslateCoordinates(d, target, root, at_x, at_y, &x, &y, &child);

  const long version = 5;
  long types[3] = {None, None, None};
  for (std::size_t i = 0; i < drag.types.size() && i < 3; ++i) types[i] = static_cast<long>(drag.types[i]);
  drag.send("XdndEnter", version << 24 | (drag.types.size() > 3 ? 1 : 0), types[0], types[1], types[2]);
  // A target may answer the first positions before it has looked at the data;
  // a hand that moves over it sends several, so the last answer counts.
  for (int step = 0; step < 4; ++step) {
    drag.send("XdndPosition", 0, static_cast<long>(x + step) << 16 | y, static_cast<long>(drag.time),
              static_cast<long>(atom(d, "XdndActionCopy")));
    drag.await("XdndStatus", Clock::now() + std::chrono::seconds(20));
  }
  drag.send("XdndDrop", 0, static_cast<long>(drag.time), 0, 0);
  drag.await("XdndFinished", Clock::now() + std::chrono::seconds(20));

  std::string requested = "[";
  for (std::size_t i = 0; i < drag.requested.size(); ++i)
    requested += (i ? "," : "") + json_text(drag.requested[i]);
  requested += "]";
  std::printf("{\"status\":%s,\"accepted\":%s,\"action\":%s,\"finished\":%s,\"finishAccepted\":%s,\"requested\":%s}\n",
              drag.status ? "true" : "false", drag.accepted ? "true" : "false", json_text(drag.action).c_str(),
              drag.finished ? "true" : "false", drag.finish_accepted ? "true" : "false", requested.c_str());
  return drag.status ? 0 : 1;
}

// ---- watch -------------------------------------------------------------------

int watch(Display* d) {
  Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);
  std::printf("{\"event\":\"ready\"}\n");
  std::fflush(stdout);
  XEvent event;
  while (true) {
    XNextEvent(d, &event);
    char line[256] = "";
    switch (event.type) {
      case CreateNotify: {
        const auto& e = event.xcreatewindow;
        std::snprintf(line, sizeof line,
                      "{\"event\":\"create\",\"window\":%lu,\"parent\":%lu,\"x\":%d,\"y\":%d,\"width\":%d,"
                      "\"height\":%d}",
                      e.window, e.parent, e.x, e.y, e.width, e.height);
        break;
      }
      case ConfigureNotify: {
        const auto& e = event.xconfigure;
        std::snprintf(line, sizeof line,
                      "{\"event\":\"configure\",\"window\":%lu,\"x\":%d,\"y\":%d,\"width\":%d,\"height\":%d}",
                      e.window, e.x, e.y, e.width, e.height);
        break;
      }
      case MapNotify:
        std::snprintf(line, sizeof line, "{\"event\":\"map\",\"window\":%lu}", event.xmap.window);
        break;
      case UnmapNotify:
        std::snprintf(line, sizeof line, "{\"event\":\"unmap\",\"window\":%lu}", event.xunmap.window);
        break;
      case ReparentNotify: {
        const auto& e = event.xreparent;
        std::snprintf(line, sizeof line,
                      "{\"event\":\"reparent\",\"window\":%lu,\"parent\":%lu,\"x\":%d,\"y\":%d}", e.window,
                      e.parent, e.x, e.y);
        break;
      }
      default:
        continue;
    }
    std::printf("%s\n", line);
    std::fflush(stdout);
  }
}

// ---- paint -------------------------------------------------------------------

Window find_titled(Display* d, Window under, const std::string& title, int depth) {
  if (depth > 3) return None;
  Window root_return = None, parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, under, &root_return, &parent, &children, &count)) return None;
  Window found = None;
  for (unsigned int i = 0; i < count && found == None; ++i) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    if (window_title(d, children[i]) == title)
      found = children[i];
    else
      found = find_titled(d, children[i], title, depth + 1);
  }
  if (children != nullptr) XFree(children);
  return found;
}

std::size_t distinct_colours(Display* d, Window w) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(d, w, &attributes) || attributes.map_state != IsViewable) return 0;
  XImage* image = XGetImage(d, w, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  std::unordered_set<unsigned long> colours;
  for (int y = 0; y < image->height; y += 2)
    for (int x = 0; x < image->width; x += 2) colours.insert(XGetPixel(image, x, y));
  XDestroyImage(image);
  return colours.size();
}

int paint(Display* d, const std::string& title, std::size_t wanted) {
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  Window window = None;
  while (window == None && Clock::now() < deadline) {
    window = find_titled(d, DefaultRootWindow(d), title, 0);
    if (window == None) poll(nullptr, 0, 5);
  }
  if (window == None) {
    std::printf("{\"error\":\"no window titled %s\"}\n", title.c_str());
    return 1;
  }
  const double mapped = epoch_ms();
  std::size_t colours = 0;
  while (Clock::now() < deadline) {
    colours = distinct_colours(d, window);
    if (colours >= wanted) {
      std::printf("{\"window\":%lu,\"mapped\":%.1f,\"painted\":%.1f,\"colours\":%zu}\n", window, mapped,
                  epoch_ms(), colours);
      return 0;
    }
    poll(nullptr, 0, 5);
  }
  std::printf("{\"window\":%lu,\"mapped\":%.1f,\"painted\":null,\"colours\":%zu}\n", window, mapped, colours);
  return 1;
}

// ---- keys -----------------------------------------------------------------

// The clock the browser engine's performance.now() runs on, so that a page can
// time a key from the moment it was pressed.
double monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// "ctrl+shift+a": the modifiers go down in order, the key is pressed and let go, the modifiers come up.
bool press_chord(Display* d, const std::string& chord, double& sent) {
  std::vector<KeyCode> codes;
  for (std::size_t from = 0; from <= chord.size();) {
    std::size_t plus = chord.find('+', from + 1);
    if (plus == std::string::npos) plus = chord.size();
    std::string name = chord.substr(from, plus - from);
    if (name == "ctrl") name = "Control_L";
    else if (name == "shift") name = "Shift_L";
    else if (name == "alt") name = "Alt_L";
    const KeySym sym = XStringToKeysym(name.c_str());
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
    if (code == 0) return false;
    codes.push_back(code);
    from = plus + 1;
  }
  if (codes.empty()) return false;
  for (std::size_t i = 0; i + 1 < codes.size(); ++i) XTestFakeKeyEvent(d, codes[i], True, CurrentTime);
  XSync(d, False);
  sent = monotonic_ms();
  XTestFakeKeyEvent(d, codes.back(), True, CurrentTime);
  XSync(d, False);
  for (std::size_t i = codes.size(); i-- > 0;) XTestFakeKeyEvent(d, codes[i], False, CurrentTime);
  XSync(d, False);
  return true;
}

// Adds what standard input holds to `pending`; false at its end.
bool read_more(std::string& pending) {
  char chunk[256];
  const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
  if (got <= 0) return false;
  pending.append(chunk, static_cast<std::size_t>(got));
  return true;
}

int keys(Display* d, Window watched) {
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
    std::printf("{\"error\":\"the X server has no XTEST\"}\n");
    return 1;
  }
  int damage_event = 0;
  if (watched != None) {
    if (!XDamageQueryExtension(d, &damage_event, &error)) {
      std::printf("{\"error\":\"the X server has no DAMAGE\"}\n");
      return 1;
    }
    XDamageCreate(d, watched, XDamageReportRawRectangles);
    XSync(d, False);
  }
  std::string pending;
  while (true) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {ConnectionNumber(d), POLLIN, 0}};
    if (XPending(d) == 0 && poll(fds, 2, -1) < 0) return 1;
    while (XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      if (watched != None && e.type == damage_event + XDamageNotify) {
        const auto& area = reinterpret_cast<XDamageNotifyEvent&>(e).area;
        std::printf("{\"damage\":%.3f,\"x\":%d,\"y\":%d,\"width\":%u,\"height\":%u}\n", monotonic_ms(), area.x, area.y,
                    area.width, area.height);
      }
    }
    if ((fds[0].revents & (POLLIN | POLLHUP)) != 0) {
      if (!read_more(pending)) return 0;
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        std::string chord = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (!chord.empty() && chord.back() == '\r') chord.pop_back();
        double sent = 0;
        if (press_chord(d, chord, sent))
          std::printf("{\"key\":%s,\"sent\":%.3f}\n", json_text(chord).c_str(), sent);
        else
          std::printf("{\"key\":%s,\"error\":\"no key of that name in the keyboard map\"}\n", json_text(chord).c_str());
      }
    }
    std::fflush(stdout);
  }
}

int owner(Display* d, const char* selection) {
  std::printf("{\"owner\":%lu}\n", XGetSelectionOwner(d, atom(d, selection)));
  return 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: sorv-xtool drop <window> file|url|text <payload> [x y]\n"
               "       sorv-xtool owner <selection>\n"
               "       sorv-xtool watch\n"
               "       sorv-xtool paint <title> <colours>\n"
               "       sorv-xtool keys [window]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "sorv-xtool: cannot open the display\n");
    return 2;
  }
  // Windows come and go while they are looked at; a request about one that
  // is gone fails, and the look goes on.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const std::string command = argv[1];
  if (command == "drop" && (argc == 5 || argc == 7))
    return drop(d, std::strtoul(argv[2], nullptr, 0), argv[3], argv[4], argc == 7 ? std::atoi(argv[5]) : -1,
                argc == 7 ? std::atoi(argv[6]) : -1);
  if (command == "owner" && argc == 3) return owner(d, argv[2]);
  if (command == "watch" && argc == 2) return watch(d);
  if (command == "keys" && (argc == 2 || argc == 3)) return keys(d, argc == 3 ? std::strtoul(argv[2], nullptr, 0) : None);
  if (command == "paint" && argc == 4) return paint(d, argv[2], std::strtoul(argv[3], nullptr, 10));
  return usage();
}
