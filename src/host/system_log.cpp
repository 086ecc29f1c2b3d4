/*
 * Hands one line to syslog, through the C library by default or, while a socket path is set, as a
 * datagram built here and sent to that socket. Neither route reports a failure, so the caller
 * never learns whether a line got through.
 */
#include "host/system_log.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cstring>

namespace {

std::string gSocketPath;

void SendDatagram(const std::string& text) {
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, gSocketPath.c_str(), sizeof address.sun_path - 1);
  sendto(fd, text.data(), text.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  close(fd);
}

}  // namespace

void WriteSystemLog(std::string_view line) {
  const std::string text(line);
  if (!gSocketPath.empty()) {
    // The form syslog(3) sends: priority (user.notice), ident and process id, the line.
    SendDatagram("<13>zgame[" + std::to_string(getpid()) + "]: " + text);
    return;
  }
  openlog("zgame", LOG_PID, LOG_USER);
  // The line is passed as an argument to "%s", so a percent sign in it is logged as it stands.
  syslog(LOG_NOTICE, "%s", text.c_str());
  closelog();
}

void SendSystemLogTo(std::string path) { gSocketPath = std::move(path); }
