/*
 * Narrows a view over the record to drop the outer blanks; `name` itself is compared untrimmed.
 */
#include "data/stored_ticket.h"

bool TicketOwnedBy(std::span<const uint8_t, TicketRecord::kSize> bytes, std::string_view name) {
  std::string_view owner = StoredTicket(bytes).owner();
  while (!owner.empty() && owner.back() == ' ') owner.remove_suffix(1);
  while (!owner.empty() && owner.front() == ' ') owner.remove_prefix(1);
  return owner == name;
}
