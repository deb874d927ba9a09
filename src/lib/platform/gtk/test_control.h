#pragma once
// A control socket for the GUI tests of the test executable. Under a bare X
// server no notification-area host runs, so the tests reach the icon, its
// menu and the window through this socket instead; each line is delivered to
// the same handlers the toolkit's own events reach. The shipped program never
// opens it.
//
// One command a line, one JSON answer a line:
//   tray-icon click <left|right|middle> <down|up>
//   tray-icon double-click <left|right|middle>
//   tray-menu <item id>            choose a menu item ("show", "quit")
//   tray state                     icon present, tooltip, menu ids, menu open
//   window <minimize|close|state> [label]
//   eval-js <body of an async function run in the window's page>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/result.h"

namespace sorv::platform::gtk {

class GtkPlatform;

class TestControl {
 public:
  // Listens on a Unix socket at `path` that only this user may open.
  static Result<std::unique_ptr<TestControl>> start(GtkPlatform& platform, const std::string& path);
  ~TestControl();
  TestControl(const TestControl&) = delete;
  TestControl& operator=(const TestControl&) = delete;

 private:
  struct Client {
    int fd = -1;
    unsigned source = 0;
    std::string pending;
  };

  TestControl(GtkPlatform& platform, std::string path, int fd);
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
  std::shared_ptr<TestControl*> self_;  // lets late script answers find out that the control is gone
};

}  // namespace sorv::platform::gtk
