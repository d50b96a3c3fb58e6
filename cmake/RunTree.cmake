# The run tree: a working folder for the programs with Engines/ and ED/
# beside it, so that the relative paths "..\Engines\" and "..\ED\" resolve.
#
#   <build>/run/Program   programs, settings, openings, sounds
#   <build>/run/Engines   engine plug-ins and the database libraries
#   <build>/run/ED        endgame tables, one folder per rule set
set(RUN_TREE ${CMAKE_BINARY_DIR}/run)
set(RUN_PROGRAM_DIR ${RUN_TREE}/Program)
set(RUN_ENGINES_DIR ${RUN_TREE}/Engines)
set(RUN_ED_DIR ${RUN_TREE}/ED)
file(MAKE_DIRECTORY ${RUN_PROGRAM_DIR} ${RUN_ENGINES_DIR} ${RUN_ED_DIR})

# A program of the suite, built into the working folder.
function(vorantex_program target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${RUN_PROGRAM_DIR})
endfunction()

# A shared library loaded by file name at run time (an engine plug-in or a
# database library). FILE is the file name the programs look for, for example
# "Vorantex.dll"; DIR is the folder it goes to (the run tree's Engines folder
# unless given).
function(vorantex_plugin target)
  cmake_parse_arguments(ARG "" "FILE;DIR" "" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${RUN_ENGINES_DIR})
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX ""
    OUTPUT_NAME ${ARG_FILE}
    LIBRARY_OUTPUT_DIRECTORY ${ARG_DIR})
  # Each plug-in binds its own symbols first, so two plug-ins loaded at once
  # never interpose on each other, and stays unloadable by dlclose.
  target_compile_options(${target} PRIVATE -fno-gnu-unique)
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic)
endfunction()

# A GoogleTest executable registered with CTest, one test per case.
# Tests run in the run tree's working folder unless WORKING_DIRECTORY is given.
function(vorantex_gtest target)
  cmake_parse_arguments(ARG "" "WORKING_DIRECTORY" "LABELS" ${ARGN})
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY ${RUN_PROGRAM_DIR})
  endif()
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main Threads::Threads)
  vorantex_host_program(${target})
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# A program that loads plug-ins: it exports the message-box bridge so that
# boxes its plug-ins show reach the program's own handler.
function(vorantex_host_program target)
  target_link_libraries(${target} PRIVATE vorantex_host_bridge)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
endfunction()
