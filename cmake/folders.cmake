# Every folder of the program is a library: app/, desktop/, commands/ and
# each sub-folder of ui/. A folder's library publishes an include directory
# that holds only that folder (a link to it, under its own path), and no
# library gets the source root: so "<folder>/<file>.h" resolves only in
# targets that link <folder>'s library, and an include against the direction
# of the links fails to compile.

# tarvello_folder(<target>): <target> is a library of the folder it is
# declared in, and compiles only that folder's sources.
function(tarvello_folder target)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(dir ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${dir}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${dir}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${dir})
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    get_filename_component(source ${source} ABSOLUTE)
    get_filename_component(source_dir ${source} DIRECTORY)
    if(NOT source_dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
      message(FATAL_ERROR "${target} compiles ${source}, which is not in ${folder}/")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TARVELLO_FOLDERS "${target}=${folder}")
endfunction()

# tarvello_write_layers(): writes layers.txt for scripts/check-layers, from the
# targets themselves: a line per folder library ("folder <folder> <target>
# uses <targets it links>").
function(tarvello_write_layers)
  get_property(folders GLOBAL PROPERTY TARVELLO_FOLDERS)
  set(lines)
  foreach(entry IN LISTS folders)
    string(REPLACE "=" ";" entry ${entry})
    list(GET entry 0 target)
    list(GET entry 1 folder)
    get_target_property(links ${target} LINK_LIBRARIES)
    set(uses)
    foreach(link IN LISTS links)
      if(TARGET ${link})
        list(APPEND uses ${link})
      endif()
    endforeach()
    list(JOIN uses " " uses)
    string(APPEND lines "folder ${folder} ${target} uses ${uses}\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layers.txt CONTENT "${lines}")
endfunction()
