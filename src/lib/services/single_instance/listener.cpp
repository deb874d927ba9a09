/*
 * Serves the lock holder's side of the guard on its own thread. It keeps a listening socket,
 * accepts connections from the same user, reads one frame from each and hands a parsed hand-over,
 * with a reply function, to the deliver callback. The constructor binds and then starts the
 * thread; the destructor wakes it through a self-pipe, joins it and removes the socket file only
 * if it is still the one this listener bound. At each check_interval the thread rebinds the socket
 * and re-creates the lock file if either has been removed or replaced at its path.
 */
#include "services/single_instance/listener.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace sorv::single_instance {
namespace {

using Clock = std::chrono::steady_clock;

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The reply is one byte on a socket nobody has written to: it never waits.
void send_answer(int fd) { (void)::send(fd, &kAnswer, 1, MSG_NOSIGNAL | MSG_DONTWAIT); }

}  // namespace

// If pipe2 fails, the wake descriptors stay -1, which poll ignores, so stopping then waits on
// stopping_ and the next timeout.
Listener::Listener(ListenerOptions options, Fd lock, Deliver deliver)
    : options_(std::move(options)), lock_(std::move(lock)), deliver_(std::move(deliver)) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wake_read_ = Fd(fds[0]);
    wake_write_ = Fd(fds[1]);
  }
  bind_socket();
  // Started last, so the thread sees the bound socket and every member already set.
  thread_ = std::thread([this] { run(); });
}

Listener::~Listener() {
  // The pipe wakes the thread at once; the flag stops it at its next look at
  // the files should the pipe be missing.
  stopping_ = true;
  char stop = 0;
  (void)::write(wake_write_.get(), &stop, 1);
  if (thread_.joinable()) thread_.join();
  struct stat now {};
  // Compared by device and inode, so a file now at the path that this listener did not bind is
  // left alone.
  if (socket_.valid() && ::stat(options_.socket_path.c_str(), &now) == 0 && now.st_dev == socket_device_ &&
      now.st_ino == socket_inode_)
    ::unlink(options_.socket_path.c_str());
}

void Listener::bind_socket() {
  socket_ = listen_at(options_.socket_path);
  struct stat bound {};
  if (socket_.valid() && ::stat(options_.socket_path.c_str(), &bound) == 0) {
    socket_device_ = bound.st_dev;
    socket_inode_ = bound.st_ino;
  }
}

void Listener::run() {
  auto next_check = Clock::now() + options_.check_interval;
  while (!stopping_) {
    // Index 0 is the wake pipe and 1 the listening socket, with one entry per pending connection
    // after them; the checks below rely on this order. An invalid socket_ (-1) is ignored by poll.
    std::vector<pollfd> watched{{wake_read_.get(), POLLIN, 0}, {socket_.get(), POLLIN, 0}};
    auto wake_at = next_check;
    for (const auto& [fd, pending] : pending_) {
      watched.push_back({fd, POLLIN, 0});
      if (pending.deadline < wake_at) wake_at = pending.deadline;
    }
    // Sleeps until the earliest of the next file check and any pending deadline, clamped at zero.
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake_at - Clock::now()).count();
    int ready = ::poll(watched.data(), watched.size(), static_cast<int>(wait > 0 ? wait : 0));
    if (ready < 0 && errno != EINTR) return;
    // Any event on the wake pipe ends the thread, hang-up included.
    if (watched[0].revents != 0) return;
    if (watched[1].revents & POLLIN) accept_all();
    for (std::size_t i = 2; i < watched.size(); ++i) {
      if (watched[i].revents == 0) continue;
      auto found = pending_.find(watched[i].fd);
      // false means the connection is finished (delivered, refused or closed); erasing it closes
      // its Fd unless the descriptor was moved out.
      if (found != pending_.end() && !read_from(found->second)) pending_.erase(found);
    }
    const auto now = Clock::now();
    // A copy that has not said everything in time is given up.
    for (auto it = pending_.begin(); it != pending_.end();)
      it = it->second.deadline <= now ? pending_.erase(it) : std::next(it);
    if (now >= next_check) {
      keep_files();
      next_check = now + options_.check_interval;
    }
  }
}

// Accepts until accept4 fails, normally because nothing more is waiting. A client of another user,
// or one beyond max_pending, is closed at once when its Fd goes out of scope.
void Listener::accept_all() {
  for (;;) {
    Fd client(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!client.valid()) return;
    // Another user's process must not be able to poke our window.
    if (!peer_is_same_user(client.get()) || pending_.size() >= options_.max_pending) continue;
    const int fd = client.get();
    pending_.emplace(fd, Pending{std::move(client), {}, Clock::now() + options_.read_timeout});
  }
}

// true means keep waiting, false means drop. Reads until the socket would block or the buffer
// holds a header plus kMaxDataLength. A frame of kind 0x606 with length 10 waits until 18 bytes
// are in; bytes after the frame are ignored.
bool Listener::read_from(Pending& pending) {
  char buffer[4096];
  for (;;) {
    ssize_t n = ::recv(pending.fd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) return false;
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      break;
    }
    pending.bytes.append(buffer, static_cast<std::size_t>(n));
    if (pending.bytes.size() >= kFrameHeaderSize + kMaxDataLength) break;
  }
  if (pending.bytes.size() < kFrameHeaderSize) return true;
  unsigned char header_bytes[kFrameHeaderSize];
  for (std::size_t i = 0; i < kFrameHeaderSize; ++i) header_bytes[i] = static_cast<unsigned char>(pending.bytes[i]);
  const FrameHeader header = read_header(header_bytes);
  if (header.kind != kHandoverKind) {
    send_answer(pending.fd.get());  // answered and otherwise ignored
    return false;
  }
  // Dropped without an answer.
  if (header.length > kMaxDataLength) return false;  // no hand-over of ours
  if (pending.bytes.size() < kFrameHeaderSize + header.length) return true;
  Handover handover = parse_handover(std::string_view(pending.bytes).substr(kFrameHeaderSize, header.length));
  // The descriptor moves to a shared Fd, so erasing the pending entry does not close it. The reply
  // sends the answer byte and then closes; if the reply is never called, the socket closes when
  // the last copy of the callback is destroyed.
  auto connection = std::make_shared<Fd>(std::move(pending.fd));
  deliver_(std::move(handover), [connection] {
    send_answer(connection->get());
    *connection = Fd();
  });
  return false;
}

// Put back what was deleted. Only the lock holder gets here, so whatever now
// sits at the socket's path is not another copy's.
void Listener::keep_files() {
  // A missing or different socket file means a new bind, which unlinks the path first and replaces
  // socket_, closing the old listening socket; connections already accepted are kept.
  struct stat at_path {}, held {};
  if (::stat(options_.socket_path.c_str(), &at_path) != 0 || at_path.st_dev != socket_device_ ||
      at_path.st_ino != socket_inode_)
    bind_socket();
  if (!lock_.valid() || ::fstat(lock_.get(), &held) != 0) return;
  // When the path no longer names the locked file, a new file is created and locked there; the old
  // lock stays held if that fails.
  if (::stat(options_.lock_path.c_str(), &at_path) == 0 && same_file(at_path, held)) return;
  Fd fresh;
  if (single_instance::try_lock(options_.lock_path, fresh) == LockState::Acquired) lock_ = std::move(fresh);
}

}  // namespace sorv::single_instance
