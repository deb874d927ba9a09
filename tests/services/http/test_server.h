#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the HTTP service's tests: one
// thread accepts, one thread per connection answers with the handler of the
// request's path, and every connection closes after one answer.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sorv::nettest {

struct TestRequest {
  std::string method;
  std::string target;                                        // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;
  std::string header(const std::string& lower_name) const;
  bool has_header(const std::string& lower_name) const;
};

class TestServer {
 public:
  // Writes the whole answer to the connection (status line, headers, body).
  using Handler = std::function<void(const TestRequest&, int fd)>;

  TestServer();
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  void route(const std::string& path, Handler handler);
  int port() const { return port_; }
  std::string url(const std::string& path) const;
  // The requests received so far, in order.
  std::vector<TestRequest> requests() const;

  static bool send_all(int fd, const std::string& bytes);
  // A complete answer with a Content-Length body.
  static void respond(int fd, int status, const std::string& reason, const std::string& body,
                      const std::vector<std::string>& extra_headers = {});

 private:
  void accept_loop();
  void serve(int fd);

  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<std::thread> connections_;
  std::map<std::string, Handler> routes_;
  std::vector<TestRequest> requests_;
};

}  // namespace sorv::nettest
