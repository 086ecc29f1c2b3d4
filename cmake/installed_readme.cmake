# cmake -DREADME=README.md -DOUTPUT=file -P installed_readme.cmake
# The README as the package installs it: the source tree's own, under a note that its
# scripts/, tests and build/ paths are the source tree's; its pictures are installed with it.
file(READ ${README} text)
string(REGEX REPLACE "^(# [^\n]*\n)" "\\1
> This copy is installed with the package. The pictures are beside it; `scripts/`,
> `build/` and the other paths of the source tree it names are in a checkout of the zgame
> source, not on this machine. The installed door is `/usr/games/zgame` and the bank
> tool `/usr/sbin/zgame-bank` (`/usr/local/...` after `cmake --install`).
" text "${text}")
file(WRITE ${OUTPUT} "${text}")
