/*
 * Chooses the reader from the last part of the path alone, without looking into the file, and
 * hands it the path unchanged.
 */
#include "bbs/drop_file.h"

#include "host/file_system.h"
#include "util/text.h"

DropFileFormat DropFileFormatOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  // Only "/" separates directories: "/bbs/node1/door.sys" is compared as "DOOR.SYS".
  const std::string name = UpperText(slash == std::string_view::npos ? path : path.substr(slash + 1));
  if (name == "DOOR32.SYS") return DropFileFormat::kDoor32;
  if (name == "DOOR.SYS") return DropFileFormat::kDoorSys;
  return DropFileFormat::kDorinfo;
}

// Not FileExists: a path the BBS gives may be longer than a DOS file name.
bool DropFilePresent(std::string_view path) { return IsRegularFile(path); }

DropFile ReadDropFile(std::string_view path) {
  switch (DropFileFormatOf(path)) {
    case DropFileFormat::kDoor32:
      return ReadDoor32(path);
    case DropFileFormat::kDoorSys:
      return ReadDoorSys(path);
    case DropFileFormat::kDorinfo:
      break;
  }
  return ReadDorinfo(path);
}
