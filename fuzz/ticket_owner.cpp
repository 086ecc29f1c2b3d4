// The review's owner test on any stored ticket and any caller name: it says yes exactly
// when the decoded owner, trimmed of blanks, is the name byte for byte. The first 57 bytes
// are the ticket, the rest the caller's name; names from 0x80 up (code page 437 letters
// such as "J\x94rg M\x81ller") must match as well as plain ones.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "data/stored_ticket.h"
#include "fuzz_check.h"
#include "util/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < TicketRecord::kSize) return 0;
  const std::span<const uint8_t, TicketRecord::kSize> ticket(data, TicketRecord::kSize);
  const std::string name(reinterpret_cast<const char*>(data) + TicketRecord::kSize, size - TicketRecord::kSize);
  const bool expected = Trim(DecodeTicket(ticket).owner.str()) == name;
  FUZZ_CHECK(TicketOwnedBy(ticket, name) == expected);
  // The caller's own ticket, as the sale stores it, is always his.
  if (name.size() <= 35 && (name.empty() || (name.front() != ' ' && name.back() != ' '))) {
    TicketRecord own = DecodeTicket(ticket);
    own.owner = name;
    const auto bytes = Encode(own);
    FUZZ_CHECK(TicketOwnedBy(bytes, name));
  }
  return 0;
}
