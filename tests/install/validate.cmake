# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one validator over an installed file; reports SKIPPED (which the test
# takes as a skip) when the validator is not installed.
#   cmake -DTOOL=name -DARGS=arg,arg -P validate.cmake
find_program(tool_path ${TOOL})
if(NOT tool_path)
  message("SKIPPED: ${TOOL} is not installed (tools/install-deps installs it)")
  return()
endif()
string(REPLACE "," ";" args "${ARGS}")
execute_process(COMMAND ${tool_path} ${args} RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
# Hints (desktop-file-validate's suggestions) pass; errors, warnings and any
# complaint written to standard error by the others do not.
string(REGEX REPLACE "[^\n]*: hint: [^\n]*\n?" "" complaints "${err}")
if(NOT status EQUAL 0 OR NOT complaints STREQUAL "")
  message(FATAL_ERROR "${TOOL} ${args}: status ${status}")
endif()
