# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the browser site's service worker, sw.js, from its template: the
# list of the site's files (every file in the site folder but the worker)
# with their SHA-256 sums, and a version that is a hash of their names and contents, so that any
# change to any file of the site makes a new worker and a new cache.
#
# First the page, index.html, from PAGE: the SHA-256 sums of the files it
# fetches to play, and a version made of them, written into it, so that the
# page checks each file against the build it is part of.
#
#   cmake -DSITE=DIR -DPAGE=index.html -DTEMPLATE=sw.js.in -P site-worker.cmake
set(PAGE_SUMS "")
set(page_sums "")
foreach(name happyowl.js happyowl.wasm happyowl.data touch-keys.js speaker-worklet.js)
  file(SHA256 ${SITE}/${name} sum)
  if(PAGE_SUMS)
    string(APPEND PAGE_SUMS ", ")
  endif()
  string(APPEND PAGE_SUMS "'${name}': '${sum}'")
  string(APPEND page_sums "${name} ${sum}\n")
endforeach()
string(SHA256 PAGE_VERSION "${page_sums}")
string(SUBSTRING ${PAGE_VERSION} 0 16 PAGE_VERSION)
configure_file(${PAGE} ${SITE}/index.html @ONLY)

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(sums "")
set(SITE_FILES "")
foreach(name IN LISTS files)
  file(SHA256 ${SITE}/${name} sum)
  string(APPEND sums "${name} ${sum}\n")
  if(SITE_FILES)
    string(APPEND SITE_FILES ",\n  ")
  endif()
  string(APPEND SITE_FILES "'${name}': '${sum}'")
endforeach()
string(SHA256 SITE_VERSION "${sums}")
string(SUBSTRING ${SITE_VERSION} 0 16 SITE_VERSION)
# Rewritten only when it changes.
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
