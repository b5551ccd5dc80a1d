# Writes the site's service-worker.js from its template: the build's files with the SHA-256
# of each, and a version named by a hash of them all, so that each build's worker has a
# cache of its own and keeps in it only its own build's files. The files are hashed as they
# are served, so they must be in the site already shortened. The worker is then shortened
# too, its top-level names with it: nothing outside the worker reaches them.
#   cmake -DSITE=DIR -DTEMPLATE=FILE [-DNODE=node] -P service_worker.cmake
set(hashed "")
set(files "")
foreach(name index.html help.html manifest.webmanifest domino-colors.js domino-colors.wasm
             sheet-view.js)
  file(SHA256 "${SITE}/${name}" hash)
  string(APPEND hashed "${hash}")
  if(files)
    string(APPEND files ", ")
  endif()
  string(APPEND files "'${name}': '${hash}'")
endforeach()
file(SHA256 "${TEMPLATE}" hash)
string(APPEND hashed "${hash}")
string(SHA256 version "${hashed}")
string(SUBSTRING "${version}" 0 16 DOMINO_WEB_VERSION)
set(DOMINO_WEB_FILES "${files}")
file(READ "${TEMPLATE}" text)
string(CONFIGURE "${text}" text @ONLY)
file(WRITE "${SITE}/service-worker.js.new" "${text}")
if(NOT NODE)
  find_program(NODE node REQUIRED)
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs ${NODE}
          "${CMAKE_CURRENT_LIST_DIR}/minify.js" --toplevel "${SITE}/service-worker.js.new"
  COMMAND_ERROR_IS_FATAL ANY)
file(COPY_FILE "${SITE}/service-worker.js.new" "${SITE}/service-worker.js" ONLY_IF_DIFFERENT)
file(REMOVE "${SITE}/service-worker.js.new")
