#pragma once
// The Linux form of the single-instance guard's pieces: an exclusive flock on
// the lock file stands for the named mutex, and a Unix-domain socket (mode
// 0600, beside the lock) stands for the hidden message window.

#include <chrono>
#include <string>

namespace sorv::single_instance {

// An owned file descriptor, closed on destruction.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release();

 private:
  int fd_ = -1;
};

enum class LockState { Acquired, HeldElsewhere, Unavailable };

// Opens (creating it 0600) the lock file and tries to lock it without waiting.
LockState try_lock(const std::string& path, Fd& lock);

// Binds and listens on a fresh socket at `path` (a stale one is removed first);
// invalid on failure. The socket is non-blocking.
Fd listen_at(const std::string& path);
// Connects to the socket at `path`; invalid when nothing listens there.
Fd connect_to(const std::string& path);

// Whether the peer of a connected socket runs as this process's user.
bool peer_is_same_user(int fd);

bool write_all(int fd, const std::string& data, std::chrono::milliseconds timeout);
bool read_exact(int fd, void* buffer, std::size_t size, std::chrono::milliseconds timeout);

}  // namespace sorv::single_instance
