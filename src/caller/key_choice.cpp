/*
 * Filters the keys WaitKey delivers down to those a prompt offers, folding case before the
 * comparison.
 */
#include "caller/key_choice.h"

#include "caller/key_wait.h"
#include "caller/caller.h"
#include "util/text.h"

std::optional<char> ChosenKey(uint8_t key, std::string_view offered, KeyFold fold) {
  char folded = static_cast<char>(key);
  if (fold == KeyFold::kUpper) folded = UpperChar(folded);
  if (fold == KeyFold::kLower) folded = LowerChar(folded);
  // Compared after folding, so offers must be in the folded case: 'y' under kUpper matches "YN".
  if (folded == '\0' || offered.find(folded) == std::string_view::npos) return std::nullopt;
  return folded;
}

char WaitChoice(Caller& caller, std::string_view offered, KeyFold fold) {
  for (;;) {
    WaitKey(caller);
    if (const auto key = ChosenKey(caller.session.lastKey, offered, fold)) return *key;
  }
}
