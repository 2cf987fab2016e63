# Writes a module-definition file of the DLL's functions named in FUNCTIONS
# (comma-separated), as the import library names them: each function has an
# import slot (__imp_<name>) and a thunk (<name>); data has only the slot and
# is left out, as it cannot wait for a first call. A name the import library
# lacks is an error.
#   cmake -DNM=<nm> -DIMPORT_LIBRARY=<lib.a> -DDLL=<name.dll> -DPOINTER_SIZE=<4|8> -DFUNCTIONS=<a,b>
#         -DOUTPUT=<file.def> -P delay_def.cmake
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${NM} --defined-only ${IMPORT_LIBRARY}
                OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
# On x86 C names start with an underscore, so the slot of f@8 is __imp__f@8.
if(POINTER_SIZE EQUAL 4)
  set(prefix "_")
else()
  set(prefix "")
endif()
string(REGEX MATCHALL " I __imp_${prefix}[^\n]+" slots "${symbols}")
string(REGEX MATCHALL " T ${prefix}[^\n]+" thunks "${symbols}")
list(TRANSFORM slots REPLACE "^ I __imp_${prefix}" "")
list(TRANSFORM thunks REPLACE "^ T ${prefix}" "")
list(SORT slots)
list(REMOVE_DUPLICATES slots)
string(REPLACE "," ";" wanted "${FUNCTIONS}")
set(functions)
foreach(name IN LISTS slots)
  # On x86 the name carries its argument size: f@8.
  string(REGEX REPLACE "@[0-9]+$" "" plain "${name}")
  if(name IN_LIST thunks AND plain IN_LIST wanted)
    list(APPEND functions ${name})
    list(REMOVE_ITEM wanted ${plain})
  endif()
endforeach()
if(wanted)
  message(FATAL_ERROR "${IMPORT_LIBRARY} has no function ${wanted}")
endif()
list(JOIN functions "\n" exports)
file(WRITE ${OUTPUT} "LIBRARY ${DLL}\nEXPORTS\n${exports}\n")
