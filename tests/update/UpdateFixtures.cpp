/*
 * Builds the inputs for update-check tests: byte-exact ELF images that carry a version note, and
 * loopback TCP servers. Writer lays out integers in the chosen byte order, note() packs one ELF
 * note with it, and elfFile() places the header, the notes and the section table one after
 * another, computing each offset from the sizes written before it. LocalHttpServer handles one
 * connection at a time on its own thread until it is stopped or its lifetime runs out.
 */
#include "UpdateFixtures.h"

#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace update_fixtures {

namespace {

class Writer {
 public:
  explicit Writer(bool bigEndian) : big_(bigEndian) {}
  // Writes the low `size` bytes of value, most significant first when big-endian: put(0x0102, 2)
  // gives 01 02, otherwise 02 01.
  void put(std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) {
      const int shift = 8 * (big_ ? size - 1 - i : i);
      bytes.append(char((value >> shift) & 0xff));
    }
  }
  void pad(int align) {
    while (bytes.size() % align) bytes.append('\0');
  }
  QByteArray bytes;

 private:
  bool big_;
};

// ELF note layout: name size counting its NUL, descriptor size, type, then the name and the
// descriptor, each padded to 4 bytes; "Kelvo" gives a name size of 6 and takes 8 bytes.
void note(Writer& w, const QByteArray& name, std::uint32_t type, const QByteArray& desc) {
  w.put(name.size() + 1, 4);
  w.put(desc.size(), 4);
  w.put(type, 4);
  w.bytes.append(name).append('\0');
  w.pad(4);
  w.bytes.append(desc);
  w.pad(4);
}

}  // namespace

QByteArray elfFile(const ElfLayout& s) {
  const int headerSize = s.is64 ? 64 : 52;
  const int entrySize = s.is64 ? 64 : 40;

  Writer notes(s.bigEndian);
  if (s.otherNoteFirst) note(notes, "GNU", 3, QByteArray(20, '\x5a'));
  Writer desc(s.bigEndian);
  for (std::uint32_t part : s.version) desc.put(part, 4);
  note(notes, s.noteName, s.noteType, desc.bytes);

  // Notes follow the header, and the section table follows the notes. In the default layout the
  // note takes 12+8+16 = 36 bytes, so tableAt is 64+36 = 100 and the whole file is 100+2*64 = 228
  // bytes.
  const std::uint64_t notesAt = headerSize;
  const std::uint64_t tableAt = notesAt + notes.bytes.size();
  // Entry 0 is the null section that every ELF section table starts with.
  const int sections = s.withNote ? 2 : 1;

  Writer w(s.bigEndian);
  w.bytes.append(
      "\x7f"
      "ELF",
      4);
  // Class 2 means 64-bit and encoding 2 means big-endian, followed by identification version 1,
  // zero-padded to 16 bytes.
  w.bytes.append(char(s.is64 ? 2 : 1)).append(char(s.bigEndian ? 2 : 1)).append(char(1));
  w.pad(16);
  w.put(2, 2);                     // executable
  w.put(s.is64 ? 62 : 3, 2);       // machine
  w.put(1, 4);                     // version
  w.put(0, s.is64 ? 8 : 4);        // entry
  w.put(0, s.is64 ? 8 : 4);        // program headers
  w.put(tableAt, s.is64 ? 8 : 4);  // section headers
  w.put(0, 4);                     // flags
  w.put(headerSize, 2);
  w.put(0, 2);
  w.put(0, 2);
  w.put(entrySize, 2);
  w.put(sections, 2);
  w.put(0, 2);  // no section names
  w.bytes.append(notes.bytes);

  // Fields in ELF section-header order; words are 8 bytes in 64-bit files and 4 in 32-bit files,
  // which gives the 64- or 40-byte entries the header announces.
  const auto section = [&](std::uint32_t type, std::uint64_t offset, std::uint64_t size) {
    const int word = s.is64 ? 8 : 4;
    w.put(0, 4);
    w.put(type, 4);
    w.put(type ? 2 : 0, word);  // allocated
    w.put(0, word);
    w.put(offset, word);
    w.put(size, word);
    w.put(0, 4);
    w.put(0, 4);
    w.put(type ? 4 : 0, word);  // alignment
    w.put(0, word);
  };
  section(0, 0, 0);
  // Type 7 is a note section; a nonzero noteOffset makes it point elsewhere while the data stays
  // after the header.
  if (s.withNote) section(7, s.noteOffset ? s.noteOffset : notesAt, notes.bytes.size());
  return w.bytes;
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
    throw std::runtime_error("cannot write " + path.toStdString());
}

namespace {

// Binding port 0 lets the system pick a free port, which getsockname then reads back.
int listenOnLoopback(int backlog, int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
      ::listen(fd, backlog) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    throw std::runtime_error("cannot listen on 127.0.0.1");
  *port = ntohs(a.sin_port);
  return fd;
}

bool readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  // The short waits keep the callers' loops rechecking their stop conditions.
  return ::poll(&p, 1, ms) > 0;
}

void sendAll(int fd, const QByteArray& bytes) {
  qsizetype sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n =
        ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += n;
  }
}

constexpr auto kLifetime = std::chrono::seconds(30);  // ends by itself in any case

}  // namespace

LocalHttpServer::LocalHttpServer(QByteArray body, Mode mode, int status)
    : body_(std::move(body)), mode_(mode), status_(status) {
  listener_ = listenOnLoopback(8, &port_);
  // The listener exists before the thread starts, because serve() uses it at once.
  thread_ = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer() {
  // The serving loops wait at most 20 ms at a time, so the thread notices stop_ quickly; the
  // listener is closed only after join.
  stop_.store(true);
  thread_.join();
  ::close(listener_);
}

QString LocalHttpServer::host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

QByteArray LocalHttpServer::lastTarget() const {
  std::lock_guard lock(mutex_);
  return lastTarget_;
}

void LocalHttpServer::serve() {
  const auto end = std::chrono::steady_clock::now() + kLifetime;
  const auto running = [&] { return !stop_.load() && std::chrono::steady_clock::now() < end; };
  while (running()) {
    if (!readable(listener_, 20)) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    QByteArray request;
    // Only the headers are read, up to the blank line; any request body is ignored.
    while (running() && !request.contains("\r\n\r\n")) {
      if (!readable(fd, 20)) continue;
      char buffer[4096];
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, n);
    }
    // Counted for every accepted connection in every mode, even when nothing was read.
    ++requests_;
    {
      std::lock_guard lock(mutex_);
      // The target is the second word of the request line: "GET /v.xml HTTP/1.1" gives "/v.xml".
      const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
      lastTarget_ = words.size() > 1 ? words[1] : QByteArray();
    }
    // In Hangup mode neither branch runs, so the connection is closed without sending anything.
    if (mode_ == Mode::Reply) {
      sendAll(fd, "HTTP/1.1 " + QByteArray::number(status_) +
                      " X\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(body_.size()) + "\r\n\r\n" + body_);
    } else if (mode_ == Mode::Silent) {
      // Holds the connection until the client gives up.
      while (running()) {
        if (!readable(fd, 20)) continue;
        char c;
        if (::recv(fd, &c, 1, 0) <= 0) break;
      }
    }
    ::close(fd);
  }
}

FullBacklog::FullBacklog() {
  listener_ = listenOnLoopback(0, &port_);
  // With a backlog of 0 the queue takes one connection; this one fills it.
  filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(quint16(port_));
  if (::connect(filler_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
    throw std::runtime_error("cannot fill the backlog");
}

FullBacklog::~FullBacklog() {
  ::close(filler_);
  ::close(listener_);
}

QString FullBacklog::host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

}  // namespace update_fixtures
