// zgame-bank: writes the companion bank door's files in the door directory (--dir DIR, or
// the current directory), so a sysop can set up a node (or test accounts) without running
// the bank door itself.
//
//   zgame-bank account "Name" MINUTES KBYTES   append an account to DEPOSIT.DAT
//   zgame-bank limit LEVEL MAX_MINUTES MAX_KB  append a security level to DEPOSIT.SEC
//   zgame-bank config                          create DEPOSIT.CFG when it is missing
//   zgame-bank list                            show the accounts and levels
//   zgame-bank --help | --version              the usage or the version, on standard output

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "data/bank_files.h"
#include "data/bank_records.h"
#include "data/byte_order.h"
#include "data/record_file.h"
#include "host/file_system.h"
#include "machine/program_end.h"
#include "util/number_text.h"
#include "util/text.h"
#include "zgame_version.h"

namespace {

constexpr int kUsageError = 64;  // EX_USAGE, as sysexits.h numbers it
constexpr int kDataError = 65;   // EX_DATAERR: the files already say otherwise

constexpr char kUsage[] =
    "usage: zgame-bank account NAME MINUTES KBYTES\n"
    "       zgame-bank limit LEVEL MAX_MINUTES MAX_KBYTES\n"
    "       zgame-bank config\n"
    "       zgame-bank list\n"
    "       zgame-bank --help | --version\n"
    "Writes the DADADadur bank door's files in the door directory, which --dir DIR\n"
    "before the command names (default: the current directory):\n"
    "  account  append an account to DEPOSIT.DAT\n"
    "  limit    append the maximum balances of a security level to DEPOSIT.SEC\n"
    "  config   create DEPOSIT.CFG when it is missing\n"
    "  list     show the accounts and the levels\n";

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "zgame-bank: %s\n%s", problem.c_str(), kUsage);
  return kUsageError;
}

bool ParseArgument(const char* text, int32_t& value) {
  value = ParseNumber(text);
  return value != 0 || std::string(text) == "0";
}

RecordFile OpenOrCreate(const char* name, size_t recordSize) {
  return FileExists(name) ? RecordFile::Open(name, recordSize) : RecordFile::Create(name, recordSize);
}

// The index of an account whose name is `name` but for case and surrounding blanks: the
// door takes the first account of a name, so a second one would never be used.
std::optional<int64_t> AccountNamed(const std::string& name) {
  if (!FileExists(kBankAccountsFile)) return std::nullopt;
  RecordFile file = RecordFile::Open(kBankAccountsFile, BankAccountRecord::kSize);
  std::array<uint8_t, BankAccountRecord::kSize> bytes{};
  std::optional<int64_t> found;
  const std::string wanted = UpperText(Trim(name));
  for (int64_t i = 0, n = file.recordCount(); i < n && !found; ++i) {
    file.read(bytes);
    if (UpperText(Trim(DecodeBankAccount(bytes).name())) == wanted) found = i;
  }
  file.close();
  return found;
}

int AddAccount(const std::string& name, int32_t minutes, int32_t kbytes) {
  if (name.empty() || name.size() > BankAccountRecord::kNameCapacity)
    return UsageError("a name has 1 to " + std::to_string(BankAccountRecord::kNameCapacity) + " characters");
  if (const std::optional<int64_t> existing = AccountNamed(name)) {
    std::fprintf(stderr, "zgame-bank: %s already has an account for \"%s\" (account %lld); none added\n",
                 kBankAccountsFile, name.c_str(), static_cast<long long>(*existing));
    return kDataError;
  }
  BankAccountRecord account;
  account.raw[0] = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), account.raw.begin() + 1);
  account.setTimeBalance(minutes);
  account.setKbBalance(kbytes);
  RecordFile file = OpenOrCreate(kBankAccountsFile, BankAccountRecord::kSize);
  const auto bytes = Encode(account);
  file.writeAt(file.recordCount(), bytes);
  file.close();
  return 0;
}

int AddLimit(int32_t level, int32_t maxMinutes, int32_t maxKbytes) {
  std::array<uint8_t, BankLimitRecord::kSize> bytes{};
  WriteInt32(bytes, 0, level);
  WriteInt32(bytes, 20, maxMinutes);
  WriteInt32(bytes, 24, maxKbytes);
  RecordFile file = OpenOrCreate(kBankLimitsFile, BankLimitRecord::kSize);
  file.writeAt(file.recordCount(), bytes);
  file.close();
  return 0;
}

int CreateConfig() {
  if (FileExists(kBankConfigFile)) return 0;
  const std::array<uint8_t, kBankConfigSize> bytes{};
  RecordFile file = RecordFile::Create(kBankConfigFile, kBankConfigSize);
  file.write(bytes);
  file.close();
  return 0;
}

int List() {
  for (const char* name : {kBankAccountsFile, kBankLimitsFile}) {
    if (!FileExists(name)) std::printf("no %s in %s\n", name, CurrentDirectory().c_str());
  }
  if (FileExists(kBankAccountsFile)) {
    RecordFile file = RecordFile::Open(kBankAccountsFile, BankAccountRecord::kSize);
    std::array<uint8_t, BankAccountRecord::kSize> bytes{};
    for (int64_t i = 0, n = file.recordCount(); i < n; ++i) {
      file.read(bytes);
      const BankAccountRecord account = DecodeBankAccount(bytes);
      std::printf("account %lld: %s, %d minute(s), %d KByte(s)\n", static_cast<long long>(i), account.name().c_str(),
                  account.timeBalance(), account.kbBalance());
    }
    file.close();
  }
  if (FileExists(kBankLimitsFile)) {
    RecordFile file = RecordFile::Open(kBankLimitsFile, BankLimitRecord::kSize);
    std::array<uint8_t, BankLimitRecord::kSize> bytes{};
    for (int64_t i = 0, n = file.recordCount(); i < n; ++i) {
      file.read(bytes);
      const BankLimitRecord limit = DecodeBankLimit(bytes);
      std::printf("level %d: at most %d minute(s), %d KByte(s)\n", limit.securityLevel(), limit.maxTimeBalance(),
                  limit.maxKbBalance());
    }
    file.close();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("zgame-bank %s\n", kZgameVersion);
    return 0;
  }
  // --dir first: a usage error is found before the directory is entered, and is one
  // whichever directory it names.
  std::optional<std::string> directory;
  if (!args.empty() && args[0].rfind("--dir=", 0) == 0) {
    directory = args[0].substr(6);
    args.erase(args.begin());
  } else if (!args.empty() && args[0] == "--dir" && args.size() >= 2) {
    directory = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if ((directory && directory->empty()) || (args.size() == 1 && args[0] == "--dir"))
    return UsageError("option --dir needs a value");
  const auto enterDirectory = [&] {
    if (directory) ChangeDirectory(*directory);
  };
  try {
    if (args.size() == 4 && args[0] == "account") {
      int32_t minutes = 0, kbytes = 0;
      if (!ParseArgument(args[2].c_str(), minutes) || !ParseArgument(args[3].c_str(), kbytes))
        return UsageError("MINUTES and KBYTES are numbers");
      enterDirectory();
      return AddAccount(args[1], minutes, kbytes);
    }
    if (args.size() == 4 && args[0] == "limit") {
      int32_t level = 0, maxMinutes = 0, maxKbytes = 0;
      if (!ParseArgument(args[1].c_str(), level) || !ParseArgument(args[2].c_str(), maxMinutes) ||
          !ParseArgument(args[3].c_str(), maxKbytes))
        return UsageError("LEVEL, MAX_MINUTES and MAX_KBYTES are numbers");
      enterDirectory();
      return AddLimit(level, maxMinutes, maxKbytes);
    }
    if (args.size() == 1 && args[0] == "config") {
      enterDirectory();
      return CreateConfig();
    }
    if (args.size() == 1 && args[0] == "list") {
      enterDirectory();
      return List();
    }
  } catch (const RunTimeError& error) {
    std::fprintf(stderr, "zgame-bank: run-time error %d: %s\n", error.code, error.detail.c_str());
    return error.code;
  }
  if (args.empty()) return UsageError("no command given");
  return UsageError("unknown command or wrong number of arguments: " + args[0]);
}
