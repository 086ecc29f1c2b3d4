/*
 * Turns the argument list into a CommandLine in one pass from left to right: option names are
 * looked up in a table, values are checked as they are met, and the first mistake ends the parse
 * with a usage error. Requests for help, the version or the shared check are only noted on the way
 * and become the action after the loop, so a mistake later on the line wins over an earlier
 * --help. Two small functions then read the finished CommandLine to name the drop file and to tell
 * whether a caller is handed over.
 */
#include "bbs/command_line.h"

#include <optional>
#include <string_view>

namespace {

enum class Option { kDropFile, kNode, kDirectory, kRemote, kHelp, kVersion, kCheckShared };

struct OptionName {
  std::string_view name;
  Option option;
  // When true and there is no "=", the next argument is the value whatever it looks like: "--dir
  // --remote" names a directory "--remote".
  bool takesValue;
};

constexpr OptionName kOptions[] = {
    {"--dropfile", Option::kDropFile, true}, {"--node", Option::kNode, true},       {"--dir", Option::kDirectory, true},
    {"--remote", Option::kRemote, false},    {"--help", Option::kHelp, false},          {"--version", Option::kVersion, false},
    {"--check-shared", Option::kCheckShared, false},
};

// Matches whole names with their case, so "--Node" and "--nod" give null.
const OptionName* FindOption(std::string_view name) {
  for (const OptionName& known : kOptions) {
    if (known.name == name) return &known;
  }
  return nullptr;
}

// Decimal digits only, 1..65535; leading zeros allowed.
std::optional<int> NodeNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  long value = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
    // Tested after each digit, so value stays below 655360 and a long run of digits cannot
    // overflow.
    if (value > 65535) return std::nullopt;
  }
  // Refuses "0" and "000", which pass the digit loop; node 0 is kept to mean not given.
  if (value < 1) return std::nullopt;
  return static_cast<int>(value);
}

// Starts from a fresh CommandLine, so nothing parsed before the mistake is passed on.
CommandLine UsageError(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::kUsageError;
  line.error = "zgame: " + std::move(error);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool modeSeen = false;
  bool help = false;
  bool version = false;
  bool checkShared = false;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!optionsEnded && argument == "-h") {
      help = true;  // the short spelling of --help; no other one-dash word is an option
      continue;
    }
    // After "--" even "--help" is a plain word.
    if (optionsEnded || argument.rfind("--", 0) != 0) {
      // The flag, not an empty mode, marks the first plain word: an empty argument counts as one,
      // and later words are ignored.
      if (!modeSeen) line.mode = argument;
      modeSeen = true;
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    const size_t equals = argument.find('=');
    // Without "=" the position is npos and the whole argument is the name. Only the first "="
    // splits: "--dir=a=b" gives the value "a=b".
    const std::string name = argument.substr(0, equals);
    const OptionName* option = FindOption(name);
    if (option == nullptr) return UsageError("unknown option " + name);

    // Optional, to tell "--remote=" (an empty value, refused) from "--remote".
    std::optional<std::string> value;
    if (equals != std::string::npos) value = argument.substr(equals + 1);
    if (!option->takesValue) {
      if (value) return UsageError("option " + name + " takes no value");
    } else if (!value) {
      if (i + 1 >= arguments.size()) return UsageError("option " + name + " needs a value");
      value = arguments[++i];
    }
    // Catches "--dir=" as well as an empty next argument; stored, an empty text would read as the
    // option not given.
    if (option->takesValue && value->empty()) return UsageError("option " + name + " needs a value");

    // A repeated option overwrites the earlier value, so the last one counts.
    switch (option->option) {
      case Option::kDropFile:
        line.dropFile = *value;
        break;
      case Option::kNode: {
        const std::optional<int> node = NodeNumber(*value);
        if (!node) return UsageError("option --node needs a number from 1 to 65535, not " + *value);
        line.node = *node;
        break;
      }
      case Option::kDirectory:
        line.directory = *value;
        break;
      case Option::kRemote:
        line.remote = true;
        break;
      case Option::kHelp:
        help = true;
        break;
      case Option::kVersion:
        version = true;
        break;
      case Option::kCheckShared:
        checkShared = true;
        break;
    }
  }
  // Help goes before the version, and both before the shared check, whatever their order on the
  // line.
  if (help) {
    line.action = CommandLine::Action::kHelp;
  } else if (version) {
    line.action = CommandLine::Action::kVersion;
  } else if (checkShared) {
    line.action = CommandLine::Action::kCheckShared;
  }
  return line;
}

std::string UsageText() {
  return "Usage: zgame [--dir DIR] [--node N] [--dropfile FILE] [--remote] [/P | /C]\n"
         "       zgame [--dir DIR] --check-shared\n"
         "       zgame --help | --version\n"
         "\n"
         "DAZIZevude lottery door. Without /P or /C it serves the caller the BBS hands over.\n"
         "  /P               the nightly draw run\n"
         "  /C               the configuration dialog; also a local run without --node,\n"
         "                   --dropfile or --remote when ZGAME.CFG is missing\n"
         "  --dir DIR        the door directory: ZGAME.CFG, the lottery and bank files\n"
         "                   (default: the current directory)\n"
         "  --node N         the node number, 1 to 65535; without --dropfile the drop file\n"
         "                   is DORINFO<N>.DEF in the door directory\n"
         "  --dropfile FILE  the drop file the BBS wrote: DOOR32.SYS, DOOR.SYS or a\n"
         "                   DORINFO file, told apart by its name\n"
         "  --remote         the caller is on the standard streams, whatever the drop\n"
         "                   file says: for a BBS that marks a standard-I/O door as a\n"
         "                   local session (Synchronet writes DOOR32.SYS comm type 0)\n"
         "  --check-shared   whether the door directory's file system holds the locks\n"
         "                   and shows renamed files as the nodes need; exit 1 if not\n"
         "  --help           this text\n"
         "  --version        the version\n"
         "Every run logs its events in ZGAME.LOG in the door directory, or in the system\n"
         "log (ident zgame) when ZGAME.LOG cannot be written.\n";
}

std::string DropFileOf(const CommandLine& line) {
  if (!line.dropFile.empty()) return line.dropFile;
  // Gives the bare name, without line.directory: node 3 gives DORINFO3.DEF.
  return "DORINFO" + std::to_string(line.node > 0 ? line.node : 1) + ".DEF";
}

bool HandsOverCaller(const CommandLine& line) { return !line.dropFile.empty() || line.node > 0 || line.remote; }
