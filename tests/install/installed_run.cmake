# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a staging folder as a package would (DESTDIR, prefix
# /usr), checks that every data file is there, and plays one menu item with
# the installed program started from another folder, which must find its
# data from where it is installed. A copy of the program with no data beside
# it must say where it looked and end with status 1.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -P installed_run.cmake
set(stage ${WORK_DIR}/stage)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/elsewhere ${WORK_DIR}/lonely)

function(fail message)
  message(FATAL_ERROR "${message}")
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${stage}
                        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(status)
  fail("cmake --install failed: ${err}")
endif()

set(usr ${stage}/usr)
foreach(f bin/happyowl bin/slbtool
          share/applications/org.happyowl.happyowl.desktop
          share/metainfo/org.happyowl.happyowl.metainfo.xml
          share/icons/hicolor/scalable/apps/org.happyowl.happyowl.svg
          share/icons/hicolor/48x48/apps/org.happyowl.happyowl.png
          share/man/man6/happyowl.6.gz share/man/man1/slbtool.1.gz
          share/doc/happyowl/READ-ME.DOC share/doc/happyowl/OWLETTE.DOC
          share/doc/happyowl/copyright)
  if(NOT EXISTS ${usr}/${f})
    fail("not installed: ${f}")
  endif()
endforeach()
# Every file of data/ (sound and word libraries, fonts, guides) is installed.
file(GLOB data_files RELATIVE ${SOURCE_DIR}/data ${SOURCE_DIR}/data/*)
foreach(f ${data_files})
  if(NOT EXISTS ${usr}/share/happyowl/${f})
    fail("data file not installed: share/happyowl/${f}")
  endif()
endforeach()

# Say the alphabet, the first letter answered, then Esc and Y.
execute_process(
  COMMAND ${usr}/bin/happyowl --headless --seed 1
          --keys "key c;wait 4000;key space;wait 6000;key esc;wait 500;key y"
          --log run.jsonl
  WORKING_DIRECTORY ${WORK_DIR}/elsewhere
  RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  fail("installed happyowl ended with ${status}: ${err}")
endif()
file(READ ${WORK_DIR}/elsewhere/run.jsonl log)
foreach(event [["ev":"open","file":"ALPHABET.slb","result":0]] [["ev":"clip","name":"A",]]
              [["ev":"exit","status":0]])
  string(FIND "${log}" "${event}" at)
  if(at EQUAL -1)
    fail("the installed run's log lacks ${event}:\n${log}")
  endif()
endforeach()

execute_process(COMMAND ${usr}/bin/slbtool check ${usr}/share/happyowl
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  fail("slbtool check of the installed data failed: ${out}${err}")
endif()

file(COPY ${usr}/bin/happyowl DESTINATION ${WORK_DIR}/lonely)
execute_process(COMMAND ${WORK_DIR}/lonely/happyowl --headless --keys "key esc;key y"
                WORKING_DIRECTORY ${WORK_DIR}/elsewhere
                RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 1)
  fail("happyowl without data ended with ${status}, not 1")
endif()
foreach(folder ${WORK_DIR}/lonely/data ${WORK_DIR}/share/happyowl)
  string(FIND "${err}" "${folder}" at)
  if(at EQUAL -1)
    fail("the message does not name ${folder}: ${err}")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
