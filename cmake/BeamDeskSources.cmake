# Collects the sources, headers and forms below the given folders.
# Folders are globbed so that adding a file needs no edit of the build files.
function(beamdesk_collect_sources out)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${CMAKE_SOURCE_DIR}/${dir}/*.cpp"
      "${CMAKE_SOURCE_DIR}/${dir}/*.h"
      "${CMAKE_SOURCE_DIR}/${dir}/*.ui"
      "${CMAKE_SOURCE_DIR}/${dir}/*.qrc")
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
