# SPDX-License-Identifier: GPL-3.0-or-later
# The program's layers are one-way (CONTRIBUTING.md, "Layers", draws them),
# and the libraries' links are the one record of which layer may use which.
#
# Each folder of src/ is built into the library named below. A folder may
# include only its own headers and those of the libraries its library links,
# directly or through another layer's library. So a sideways include between
# activities, or one that reaches up, fails the configure until the link is
# made, and a link that reaches up (to a layer later in this list) fails too.
# Only the window host in src/platform/hosts may include SDL.
set(layer_folders platform speech shell letters words draw program app)
set(layer_target_platform owl_platform)
set(layer_target_speech owl_speech)
set(layer_target_shell owl_shell)
set(layer_target_letters owl_letters)
set(layer_target_words owl_words)
set(layer_target_draw owl_draw)
set(layer_target_program owl_program)
set(layer_target_app happyowl)

# The folders whose libraries `target` links, directly or through another
# layer's library, into the variable `out`.
function(layers_reached target out)
  set(reached "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue t)
    get_target_property(links ${t} LINK_LIBRARIES)
    if(NOT links)
      set(links "")
    endif()
    foreach(link ${links})
      foreach(folder ${layer_folders})
        if(link STREQUAL layer_target_${folder} AND NOT folder IN_LIST reached)
          list(APPEND reached ${folder})
          list(APPEND queue ${link})
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${reached} PARENT_SCOPE)
endfunction()

set(layers_below "")
foreach(layer ${layer_folders})
  layers_reached(${layer_target_${layer}} allowed)
  foreach(used ${allowed})
    if(NOT used IN_LIST layers_below)
      message(FATAL_ERROR "${layer_target_${layer}} links ${layer_target_${used}}, a layer above it")
    endif()
  endforeach()
  list(APPEND allowed ${layer})
  list(APPEND layers_below ${layer})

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
        if(NOT target_layer IN_LIST allowed)
          message(FATAL_ERROR "${f} includes from ${target_layer}/, but "
                              "${layer_target_${layer}} does not link ${layer_target_${target_layer}}")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
