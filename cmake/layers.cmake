# SPDX-License-Identifier: GPL-3.0-or-later
# The program's layers are one-way: each folder may include only the folders
# listed for it (and itself). The configure fails on an include that reaches
# up a layer or sideways between activities, and on any program source that
# includes SDL (only the window host in src/platform/hosts may).
#
#   platform <- speech <- shell <- letters <- words
#                                         <- draw
#                                  program (start-up, menu loop, dispatch) <- app
set(layers_platform platform)
set(layers_speech platform speech)
set(layers_shell platform speech shell)
set(layers_letters platform speech shell letters)
set(layers_words platform speech shell letters words)
set(layers_draw platform speech shell letters draw)
set(layers_program platform speech shell letters words draw program)
set(layers_app platform speech shell letters words draw program app)

foreach(layer platform speech shell letters words draw program app)
  file(GLOB_RECURSE layer_srcs ${CMAKE_CURRENT_SOURCE_DIR}/src/${layer}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/src/${layer}/*.h)
  foreach(f ${layer_srcs})
    file(STRINGS ${f} include_lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${include_lines})
      if(line MATCHES "#[ \t]*include[ \t]*[<\"]SDL" AND NOT f MATCHES "/src/platform/hosts/")
        message(FATAL_ERROR "${f} includes SDL; only src/platform/hosts may")
      endif()
      if(line MATCHES "#[ \t]*include[ \t]*\"([a-z_]+)/")
        set(target_layer ${CMAKE_MATCH_1})
        if(NOT target_layer IN_LIST layers_${layer})
          message(FATAL_ERROR "${f} includes from ${target_layer}/, which is not below ${layer}/")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
