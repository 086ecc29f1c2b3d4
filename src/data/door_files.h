#pragma once
// The files the door keeps in its directory, by their DOS names.

// The lottery's own files.
inline constexpr const char* kConfigFile = "ZGAME.CFG";
inline constexpr const char* kCountersFile = "GAMEDATA.DAT";
inline constexpr const char* kTicketsFile = "TICKETS.DAT";
inline constexpr const char* kAccountsFile = "USERDATA.DAT";
inline constexpr const char* kIntentFile = "ZGINTENT.DAT";  // a change of money under way
inline constexpr const char* kWinnersLogFile = "WINNERS.LOG";
inline constexpr const char* kDoorLogFile = "ZGAME.LOG";
inline constexpr const char* kPurgeScratchFile = "TEMPDEL!.DAT";  // the purge's new TICKETS.DAT
// The draw's: the night under way (and its scratch copy) and the bulletins for the BBS.
inline constexpr const char* kNightFile = "NIGHT.DAT";
inline constexpr const char* kNightScratchFile = "NIGHT!.TMP";
inline constexpr const char* kDrawAnsiFile = "DRAW.ANS";
inline constexpr const char* kDrawTextFile = "DRAW.TXT";

// The bank door's files, shared with it.
inline constexpr const char* kBankAccountsFile = "DEPOSIT.DAT";
inline constexpr const char* kBankLimitsFile = "DEPOSIT.SEC";
inline constexpr const char* kBankConfigFile = "DEPOSIT.CFG";
inline constexpr const char* kBankbookFile = "BANKBOOK.DAT";
