# cmake -DLICENSE=LICENSE -DOUTPUT=copyright -P debian_copyright.cmake
# The Debian copyright file (machine-readable format) from the project's own LICENSE.
file(READ ${LICENSE} licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" notice "${licence}")
set(holder ${CMAKE_MATCH_1})
# The permission text is what follows the notice; blank lines become " ." as the format asks.
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]+\n\n" "" terms "${licence}")
string(REGEX REPLACE "\n+$" "" terms "${terms}")
string(REGEX REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REGEX REPLACE "\n" "\n " terms "${terms}")
file(WRITE ${OUTPUT}
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: zgame\n"
  "\n"
  "Files: *\n"
  "Copyright: ${holder}\n"
  "License: Expat\n"
  " ${terms}\n")
