# Delay-import libraries: a DLL named here is loaded on the first call into it
# (by the runtime's __delayLoadHelper2), not with the program. Each library is
# made at build time from the toolchain's own import library, keeping only the
# reviewed functions of cmake/delay_imports.cmake, so the functions' names, and
# on x86 their argument sizes, are never kept by hand. The load hooks of
# ui/application/system_library.cpp are linked by name wherever these libraries are: a
# program that never calls RequireSystemLibrary still loads from the system
# directory only.
# GNU ld 2.40 leaves the image's delay-import directory empty, so the runtime's
# __HrLoadAllImportsForDll finds nothing: ui/application/system_library.cpp loads a DLL
# itself before a subsystem first calls into it.

set(TARVELLO_DELAY_DEF_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/delay_def.cmake)
set(TARVELLO_DELAY_IMPORTS ${CMAKE_CURRENT_LIST_DIR}/delay_imports.cmake)
include(${TARVELLO_DELAY_IMPORTS})

# tarvello_delay_load(<target> <dll>...): <target> and whatever links it call
# these DLLs (names without ".dll") through delay-import libraries. Each library
# of the program names the DLLs it calls itself.
function(tarvello_delay_load target)
  if(NOT CMAKE_NM OR NOT CMAKE_DLLTOOL)
    message(FATAL_ERROR "Delay loading needs the toolchain's nm and dlltool")
  endif()
  # 32-bit stdcall names carry their argument size; the DLL exports them without it.
  # i386 GNU ld also drops, as an unused import jump stub, every code section of
  # an import member whose symbol nothing names, though the delay thunk is
  # reached through the address table: so the thunks are marked as data
  # (they still land in .text, by their name).
  set(kill_at)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    if(NOT CMAKE_OBJCOPY)
      message(FATAL_ERROR "Delay loading for 32 bits needs the toolchain's objcopy")
    endif()
    set(kill_at --kill-at)
  endif()
  set(libraries)
  foreach(dll IN LISTS ARGN)
    set(dir ${CMAKE_BINARY_DIR}/delay/${dll})
    list(APPEND libraries ${dir}/lib${dll}_delay.a)
    # Made once, by the first library that calls into the DLL; the others link it.
    if(TARGET tarvello_delay_${dll})
      add_dependencies(${target} tarvello_delay_${dll})
      continue()
    endif()
    if(NOT DEFINED TARVELLO_DELAY_FUNCTIONS_${dll})
      message(FATAL_ERROR "No reviewed functions of ${dll}.dll in ${TARVELLO_DELAY_IMPORTS}")
    endif()
    string(JOIN "," functions ${TARVELLO_DELAY_FUNCTIONS_${dll}})
    find_library(TARVELLO_IMPORT_LIBRARY_${dll} NAMES ${dll} REQUIRED)
    set(import ${TARVELLO_IMPORT_LIBRARY_${dll}})
    file(MAKE_DIRECTORY ${dir})
    add_custom_command(OUTPUT ${dir}/${dll}.def
      COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DIMPORT_LIBRARY=${import} -DDLL=${dll}.dll
              -DPOINTER_SIZE=${CMAKE_SIZEOF_VOID_P} -DFUNCTIONS=${functions} -DOUTPUT=${dir}/${dll}.def
              -P ${TARVELLO_DELAY_DEF_SCRIPT}
      DEPENDS ${import} ${TARVELLO_DELAY_DEF_SCRIPT} ${TARVELLO_DELAY_IMPORTS}
      COMMENT "Listing the functions of ${dll}.dll"
      VERBATIM)
    set(keep_thunks)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(keep_thunks COMMAND ${CMAKE_OBJCOPY} --rename-section ".text=.text$delay,alloc,load,readonly,data,contents"
                      lib${dll}_delay.a)
    endif()
    # The descriptor's symbols are named after the file, so each file name is the DLL's own.
    add_custom_command(OUTPUT ${dir}/lib${dll}_delay.a
      COMMAND ${CMAKE_DLLTOOL} --input-def ${dll}.def --dllname ${dll}.dll --output-delaylib lib${dll}_delay.a ${kill_at}
      ${keep_thunks}
      DEPENDS ${dir}/${dll}.def
      WORKING_DIRECTORY ${dir}
      COMMENT "Making the delay-import library of ${dll}.dll"
      VERBATIM)
    add_custom_target(tarvello_delay_${dll} DEPENDS ${dir}/lib${dll}_delay.a)
    add_dependencies(${target} tarvello_delay_${dll})
  endforeach()
  target_link_libraries(${target} PUBLIC ${libraries})
  # The hooks, by name: the helper would otherwise take its own empty ones.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(prefix _)
  else()
    set(prefix)
  endif()
  target_link_options(${target} INTERFACE "LINKER:--undefined=${prefix}__pfnDliNotifyHook2"
                      "LINKER:--undefined=${prefix}__pfnDliFailureHook2")
endfunction()
