# Runs the Windows program (under EMULATOR) and the host build on the bundled
# examples, with a few option sets, and fails unless standard output and exit
# status are the same byte for byte. The Windows program is given the pattern
# examples/*.gp3 and expands it itself; the host program gets the names.
#   cmake -DEMULATOR=<a|b|c> -DWINDOWS_PROGRAM=<exe> -DHOST_PROGRAM=<exe>
#         -DSOURCE_DIR=<dir> -DOUTPUT_DIR=<dir> -P compare_with_host.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" emulator "${EMULATOR}")
file(MAKE_DIRECTORY ${OUTPUT_DIR})
file(GLOB examples RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/examples/*.gp3)
list(SORT examples CASE INSENSITIVE)
if(NOT examples)
  message(FATAL_ERROR "no examples in ${SOURCE_DIR}/examples")
endif()
# A missing file shows that the error texts (strerror) agree as well.
set(missing examples/no-such-file.gp3)

set(option_sets "none" "-z100" "-z113")
foreach(options IN LISTS option_sets)
  if(options STREQUAL "none")
    set(options "")
  endif()
  set(host_out ${OUTPUT_DIR}/host${options}.txt)
  set(windows_out ${OUTPUT_DIR}/windows${options}.txt)
  execute_process(COMMAND ${HOST_PROGRAM} ${options} ${examples} ${missing}
                  WORKING_DIRECTORY ${SOURCE_DIR}
                  OUTPUT_FILE ${host_out} ERROR_VARIABLE host_err RESULT_VARIABLE host_status)
  execute_process(COMMAND ${emulator} ${WINDOWS_PROGRAM} ${options} examples/*.gp3 ${missing}
                  WORKING_DIRECTORY ${SOURCE_DIR}
                  OUTPUT_FILE ${windows_out} ERROR_VARIABLE windows_err RESULT_VARIABLE windows_status)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${host_out} ${windows_out} RESULT_VARIABLE differ)
  if(differ)
    message(SEND_ERROR "options '${options}': ${windows_out} differs from ${host_out}")
  endif()
  if(NOT host_status STREQUAL windows_status)
    message(SEND_ERROR "options '${options}': exit status ${windows_status} on Windows, ${host_status} on the host")
  endif()
  if(NOT host_err STREQUAL "" OR NOT windows_err STREQUAL "")
    message(SEND_ERROR "options '${options}': standard error not empty:\n${host_err}\n${windows_err}")
  endif()
  if(options STREQUAL "")
    # Every example was read, and the examples hold a track name with the
    # byte 0xFC, which must come through unchanged.
    file(READ ${host_out} host_text)
    foreach(example IN LISTS examples)
      string(FIND "${host_text}" "\n*** ${example}:\n" at)
      if(at EQUAL -1)
        message(SEND_ERROR "the host output has no header line for ${example}")
      endif()
    endforeach()
    file(READ ${host_out} host_hex HEX)
    string(REGEX MATCHALL ".." host_bytes "${host_hex}")
    list(FIND host_bytes "fc" fc_at)
    if(fc_at EQUAL -1)
      message(SEND_ERROR "the examples' reports hold no byte 0xFC to compare")
    endif()
  endif()
endforeach()
