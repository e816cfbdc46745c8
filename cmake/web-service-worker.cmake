# Writes the browser build's service worker: SOURCE (web/service-worker.js)
# with its BUILD line filled in, into WEB_DIR/service-worker.js.
#
#   cmake -DSOURCE=web/service-worker.js -DWEB_DIR=build/web
#         "-DFILES=index.html|style.css|..." -P cmake/web-service-worker.cmake
#
# FILES, separated by "|", are the files of the page and the engine below
# WEB_DIR. The line lists each with its SHA-256, and the build's version is
# the digest of that list: any changed file gives the worker a new script, a
# new cache name, and the browser a reason to install it.
cmake_minimum_required(VERSION 3.25)

foreach(required SOURCE WEB_DIR FILES)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "web-service-worker.cmake: ${required} is not set")
  endif()
endforeach()

string(REPLACE "|" ";" files "${FILES}")
list(SORT files)
set(entries "")
foreach(file IN LISTS files)
  if(NOT EXISTS "${WEB_DIR}/${file}")
    message(FATAL_ERROR "web-service-worker.cmake: ${WEB_DIR}/${file} is missing")
  endif()
  file(SHA256 "${WEB_DIR}/${file}" digest)
  list(APPEND entries "'${file}': '${digest}'")
endforeach()
list(JOIN entries ", " listed)
string(SHA256 version "${listed}")
string(SUBSTRING "${version}" 0 16 version)

set(placeholder "const BUILD = {version: 'unbuilt', files: {}};")
file(READ "${SOURCE}" text)
string(FIND "${text}" "${placeholder}" at)
if(at LESS 0)
  message(FATAL_ERROR "web-service-worker.cmake: ${SOURCE} has no line '${placeholder}'")
endif()
string(REPLACE "${placeholder}" "const BUILD = {version: '${version}', files: {${listed}}};" text "${text}")
file(WRITE "${WEB_DIR}/service-worker.js" "${text}")
