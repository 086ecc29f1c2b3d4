#pragma once
// The system log (ident "zgame", so journald shows it): where the door log's lines go when
// ZGAME.LOG cannot be written.

#include <string>
#include <string_view>

void WriteSystemLog(std::string_view line);

// For test builds only: the lines go as syslog datagrams to the unix datagram socket at
// `path` (empty: the system's own log again), which the test reads.
void SendSystemLogTo(std::string path);
