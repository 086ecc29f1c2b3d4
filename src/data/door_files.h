#pragma once
// The files the door's stores keep in its directory, by their DOS names. The draw's own
// night record and bulletins are named in draw/, beside the one code that writes them.

// The lottery's own files.
inline constexpr const char* kConfigFile = "ZGAME.CFG";
inline constexpr const char* kCountersFile = "GAMEDATA.DAT";
inline constexpr const char* kTicketsFile = "TICKETS.DAT";
inline constexpr const char* kAccountsFile = "USERDATA.DAT";
inline constexpr const char* kIntentFile = "ZGINTENT.DAT";  // a change of money under way
inline constexpr const char* kWinnersLogFile = "WINNERS.LOG";
inline constexpr const char* kDoorLogFile = "ZGAME.LOG";
inline constexpr const char* kPurgeScratchFile = "TEMPDEL!.DAT";  // the purge's new TICKETS.DAT

// The bank door's files, shared with it.
inline constexpr const char* kBankAccountsFile = "DEPOSIT.DAT";
inline constexpr const char* kBankLimitsFile = "DEPOSIT.SEC";
inline constexpr const char* kBankConfigFile = "DEPOSIT.CFG";
inline constexpr const char* kBankbookFile = "BANKBOOK.DAT";
