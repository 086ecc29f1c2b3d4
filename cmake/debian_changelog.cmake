# cmake -DNEWS=NEWS.md -DOUTPUT=changelog -DMAINTAINER="Name <mail>" -P debian_changelog.cmake
# NEWS.md in the form Debian's changelog takes: each `## VERSION (DATE)` a stanza, each
# `- ` item a `  * ` entry, the packager's maintainer line under it.
file(STRINGS ${NEWS} lines)
set(text "")
set(open "")
foreach(line IN LISTS lines)
  if(line MATCHES "^## ([^ ]+) \\(([0-9-]+)\\)$")
    set(version ${CMAKE_MATCH_1})
    execute_process(COMMAND date -u -R -d "${CMAKE_MATCH_2} 12:00" OUTPUT_VARIABLE date
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(APPEND text "${open}zgame (${version}) unstable; urgency=medium\n\n")
    set(open "\n -- ${MAINTAINER}  ${date}\n\n")
  elseif(open STREQUAL "")
    # the heading and the file's own note, before the first release
  elseif(line MATCHES "^- (.*)")
    string(APPEND text "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  +(.*)")
    string(APPEND text "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
if(open STREQUAL "")
  message(FATAL_ERROR "${NEWS}: no release heading")
endif()
string(REGEX REPLACE "\n\n$" "\n" open "${open}")
file(WRITE ${OUTPUT} "${text}${open}")
