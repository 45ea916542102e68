# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the browser site's service worker, sw.js, from its template: the
# list of the site's files (every file in the site folder but the worker)
# and a version that is a hash of their names and contents, so that any
# change to any file of the site makes a new worker and a new cache.
#
#   cmake -DSITE=DIR -DTEMPLATE=sw.js.in -P site-worker.cmake
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(sums "")
set(SITE_FILES "")
foreach(name IN LISTS files)
  file(SHA256 ${SITE}/${name} sum)
  string(APPEND sums "${name} ${sum}\n")
  if(SITE_FILES)
    string(APPEND SITE_FILES ", ")
  endif()
  string(APPEND SITE_FILES "'${name}'")
endforeach()
string(SHA256 SITE_VERSION "${sums}")
string(SUBSTRING ${SITE_VERSION} 0 16 SITE_VERSION)
# Rewritten only when it changes.
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
