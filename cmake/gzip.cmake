# cmake -DINPUT=file -DOUTPUT=file.gz -P gzip.cmake: the most compression and no name or
# time in the header, as Debian wants for man pages and changelogs (and the same bytes
# on every build).
get_filename_component(directory ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${directory})
execute_process(COMMAND gzip -9 -n -c INPUT_FILE ${INPUT} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip ${INPUT}: ${status}")
endif()
