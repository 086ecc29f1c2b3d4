/*
 * Turns the lottery's four record types into fixed-size byte arrays and back, field by field, so
 * the layout on disk does not depend on how the structs are padded in memory. Each Encode has a
 * decoder that reads the same offsets, and the two must change together. Nothing here touches a
 * file or checks a value: a state or kind byte outside its enum passes through unchanged both
 * ways.
 */
#include "data/lottery_records.h"

#include <algorithm>

#include "data/byte_order.h"

namespace {

// Offsets within the records.
constexpr std::size_t kPricesOffset = 6;
// Four 32-bit amounts for each game: seven games after the six day and date bytes give 6 + 7 * 16
// = 118, which is GameConfig::kSize.
constexpr std::size_t kPriceEntrySize = 16;

// The name takes bytes 0 to 35, a length and 35 characters, so the amounts start at 36; six of
// them end at 60, LotteryAccount::kSize.
constexpr std::size_t kAccountTimeSpent = 36;
constexpr std::size_t kAccountTimeWon = 40;
constexpr std::size_t kAccountKbSpent = 44;
constexpr std::size_t kAccountKbWon = 48;
constexpr std::size_t kAccountTimeBalance = 52;
constexpr std::size_t kAccountKbBalance = 56;

}  // namespace

std::array<uint8_t, GameConfig::kSize> Encode(const GameConfig& config) {
  std::array<uint8_t, GameConfig::kSize> out{};
  out[0] = config.weeklyPick3Day;
  out[1] = config.monthlyPick3Date;
  out[2] = config.weeklyJackpotDay;
  out[3] = config.monthlyJackpotDate;
  out[4] = config.weeklyRaffleDay;
  out[5] = config.monthlyRaffleDate;
  for (std::size_t k = 0; k < config.prices.size(); ++k) {
    // Entry k belongs to kind k + 1: MonthlyPick3, kind 3, has k = 2 and starts at 6 + 16 * 2 =
    // 38, with its costs at 38 and 42 and its prizes at 46 and 50.
    const std::size_t at = kPricesOffset + kPriceEntrySize * k;
    WriteInt32(out, at, config.prices[k].timeCost);
    WriteInt32(out, at + 4, config.prices[k].kbCost);
    WriteInt32(out, at + 8, config.prices[k].timePrize);
    WriteInt32(out, at + 12, config.prices[k].kbPrize);
  }
  return out;
}

GameConfig DecodeGameConfig(std::span<const uint8_t, GameConfig::kSize> bytes) {
  GameConfig config;
  config.weeklyPick3Day = bytes[0];
  config.monthlyPick3Date = bytes[1];
  config.weeklyJackpotDay = bytes[2];
  config.monthlyJackpotDate = bytes[3];
  config.weeklyRaffleDay = bytes[4];
  config.monthlyRaffleDate = bytes[5];
  for (std::size_t k = 0; k < config.prices.size(); ++k) {
    const std::size_t at = kPricesOffset + kPriceEntrySize * k;
    // The braces fill PriceEntry in the order its members are declared; all four are int32_t, so
    // reordering them would swap amounts here without a compile error.
    config.prices[k] = PriceEntry{ReadInt32(bytes, at), ReadInt32(bytes, at + 4), ReadInt32(bytes, at + 8),
                                  ReadInt32(bytes, at + 12)};
  }
  return config;
}

std::array<uint8_t, RaffleCounters::kSize> Encode(const RaffleCounters& counters) {
  std::array<uint8_t, RaffleCounters::kSize> out{};
  WriteInt32(out, 0, counters.weeklySold);
  WriteInt32(out, 4, counters.monthlySold);
  WriteInt32(out, 8, counters.weeklyNextNumber);
  WriteInt32(out, 12, counters.monthlyNextNumber);
  return out;
}

RaffleCounters DecodeRaffleCounters(std::span<const uint8_t, RaffleCounters::kSize> bytes) {
  // Filled by position too: both sold counts come first, then both next numbers, as Encode lays
  // them out.
  return RaffleCounters{ReadInt32(bytes, 0), ReadInt32(bytes, 4), ReadInt32(bytes, 8), ReadInt32(bytes, 12)};
}

std::array<uint8_t, TicketRecord::kSize> Encode(const TicketRecord& ticket) {
  std::array<uint8_t, TicketRecord::kSize> out{};
  WriteCountedString(out, ticket_field::kOwner, ticket.owner);
  out[ticket_field::kReserved] = ticket.reserved;
  out[ticket_field::kState] = ticket.state;
  out[ticket_field::kKind] = ticket.kind;
  WriteInt32(out, ticket_field::kRaffleNumber, ticket.raffleNumber);
  WriteInt32(out, ticket_field::kTimeAmount, ticket.timeAmount);
  WriteInt32(out, ticket_field::kKbAmount, ticket.kbAmount);
  WriteCountedString(out, ticket_field::kNumbers, ticket.numbers);
  return out;
}

TicketRecord DecodeTicket(std::span<const uint8_t, TicketRecord::kSize> bytes) {
  TicketRecord ticket;
  ticket.owner = ReadCountedString<35>(bytes, ticket_field::kOwner);
  ticket.reserved = bytes[ticket_field::kReserved];
  // Kept as raw bytes rather than cast to the enums, so a damaged ticket that is decoded and
  // encoded again keeps the values it had.
  ticket.state = bytes[ticket_field::kState];
  ticket.kind = bytes[ticket_field::kKind];
  ticket.raffleNumber = ReadInt32(bytes, ticket_field::kRaffleNumber);
  ticket.timeAmount = ReadInt32(bytes, ticket_field::kTimeAmount);
  ticket.kbAmount = ReadInt32(bytes, ticket_field::kKbAmount);
  ticket.numbers = ReadCountedString<5>(bytes, ticket_field::kNumbers);
  return ticket;
}

std::array<uint8_t, LotteryAccount::kSize> Encode(const LotteryAccount& account) {
  std::array<uint8_t, LotteryAccount::kSize> out{};
  WriteCountedString(out, 0, account.name);
  WriteInt32(out, kAccountTimeSpent, account.timeSpent);
  WriteInt32(out, kAccountTimeWon, account.timeWon);
  WriteInt32(out, kAccountKbSpent, account.kbSpent);
  WriteInt32(out, kAccountKbWon, account.kbWon);
  WriteInt32(out, kAccountTimeBalance, account.timeBalance);
  WriteInt32(out, kAccountKbBalance, account.kbBalance);
  return out;
}

LotteryAccount DecodeLotteryAccount(std::span<const uint8_t, LotteryAccount::kSize> bytes) {
  LotteryAccount account;
  // The name lies at offset 0, where Encode writes it; the ticket's kOwner is also 0, so moving
  // that constant would move this read as well.
  account.name = ReadCountedString<35>(bytes, ticket_field::kOwner);
  account.timeSpent = ReadInt32(bytes, kAccountTimeSpent);
  account.timeWon = ReadInt32(bytes, kAccountTimeWon);
  account.kbSpent = ReadInt32(bytes, kAccountKbSpent);
  account.kbWon = ReadInt32(bytes, kAccountKbWon);
  account.timeBalance = ReadInt32(bytes, kAccountTimeBalance);
  account.kbBalance = ReadInt32(bytes, kAccountKbBalance);
  return account;
}
