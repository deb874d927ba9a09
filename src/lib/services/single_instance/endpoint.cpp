/*
 * Gives the single-instance guard its system pieces: an exclusive, non-waiting flock on a lock
 * file, a Unix-domain stream socket at a path (listen_at for the lock holder, connect_to for a
 * later copy), a peer credential check, and timed send and receive of whole buffers. Fd owns each
 * descriptor and closes it on replacement or destruction, so every early return closes what it
 * opened. write_all and read_exact use wait_for with one deadline for the whole transfer, not one
 * per call.
 */
#include "services/single_instance/endpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sorv::single_instance {
namespace {

// The copy includes the NUL, so a path as long as sun_path or longer is refused.
bool make_address(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

using Clock = std::chrono::steady_clock;

// Waits until fd is ready for `events` or the deadline passes.
bool wait_for(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    // Recomputed after each interruption; less than 1 ms left counts as expired.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    int n = ::poll(&p, 1, static_cast<int>(left));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

}  // namespace

// Moving onto itself does nothing; otherwise the held descriptor is closed first.
Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

int Fd::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

LockState try_lock(const std::string& path, Fd& lock) {
  // With O_NOFOLLOW, a symbolic link at the path makes open fail, which is reported as
  // Unavailable.
  Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid()) return LockState::Unavailable;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
    return errno == EWOULDBLOCK ? LockState::HeldElsewhere : LockState::Unavailable;
  lock = std::move(fd);
  return LockState::Acquired;
}

Fd listen_at(const std::string& path) {
  sockaddr_un address{};
  if (!make_address(path, address)) return Fd();
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.valid()) return Fd();
  // Only the lock holder gets here, so a socket file left at the path belongs
  // to a copy that died without removing it.
  ::unlink(path.c_str());
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return Fd();
  // On a failed chmod or listen, the file just bound is removed so no socket that nobody serves is
  // left at the path.
  if (::chmod(path.c_str(), 0600) != 0 || ::listen(fd.get(), 8) != 0) {
    ::unlink(path.c_str());
    return Fd();
  }
  return fd;
}

Fd connect_to(const std::string& path) {
  sockaddr_un address{};
  if (!make_address(path, address)) return Fd();
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return Fd();
  int r;
  do {
    r = ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  } while (r != 0 && errno == EINTR);
  // The socket blocks, so connect waits for the listener; a path with nothing listening gives an
  // invalid Fd.
  return r == 0 ? std::move(fd) : Fd();
}

// SO_PEERCRED reports the credentials the peer had when it connected; they are compared with this
// process's real user id.
bool peer_is_same_user(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
    return false;
  return credentials.uid == ::getuid();
}

bool write_all(int fd, const std::string& data, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  std::size_t done = 0;
  while (done < data.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      if (!wait_for(fd, POLLOUT, deadline)) return false;
    }
  }
  return true;
}

bool read_exact(int fd, void* buffer, std::size_t size, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    if (!wait_for(fd, POLLIN, deadline)) return false;
    ssize_t n = ::recv(fd, out + done, size - done, MSG_DONTWAIT);
    // The peer closed before size bytes arrived.
    if (n == 0) return false;
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
      return false;
  }
  return true;
}

}  // namespace sorv::single_instance
