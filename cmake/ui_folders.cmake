# The component layer, ui/, is one library per sub-folder. A folder's library
# publishes an include directory that holds only that folder (a link to it,
# under its own name), and no ui library gets the source root: so
# "ui/<folder>/<file>.h" resolves only in targets that link <folder>'s library,
# and an include against the direction of the links fails to compile.

# tarvello_ui_folder(<target>): <target> is the library of the folder it is
# declared in.
function(tarvello_ui_folder target)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(dir ${CMAKE_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${dir}/ui)
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${dir}/ui/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${dir})
  set_property(GLOBAL APPEND PROPERTY TARVELLO_UI_FOLDERS "${target}=${folder}")
endfunction()

# tarvello_write_layers(<window-free target>...): writes ui-layers.txt for
# scripts/check-layers, from the targets themselves: a line per ui folder
# ("folder <folder> <target> uses <targets it links>") and a line per
# window-free library ("window-free <target> <its sources>", from the source root).
function(tarvello_write_layers)
  get_property(folders GLOBAL PROPERTY TARVELLO_UI_FOLDERS)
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
  foreach(target IN LISTS ARGN)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    set(files)
    foreach(source IN LISTS sources)
      get_filename_component(source ${source} ABSOLUTE BASE_DIR ${dir})
      file(RELATIVE_PATH source ${CMAKE_SOURCE_DIR} ${source})
      list(APPEND files ${source})
    endforeach()
    list(JOIN files " " files)
    string(APPEND lines "window-free ${target} ${files}\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/ui-layers.txt CONTENT "${lines}")
endfunction()
