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

# Which tests a configuration runs, and so which targets it builds:
#   all      every test, and every program, tool and benchmark (the plain build)
#   light    the tests not labelled heavy (the AddressSanitizer build)
#   threads  the tests labelled threads (the ThreadSanitizer build)
# A configuration other than "all" builds only its tests and what they need:
# the libraries they link, the plug-ins and programs they depend on
# (add_dependencies) and the files generated for them. Everything else stays
# out of the default target (see vorantex_finish_build), and a test
# executable it does not run is neither built nor registered with CTest.
if(NOT DEFINED VORANTEX_TEST_SET)
  if(VORANTEX_TSAN)
    set(VORANTEX_TEST_SET threads)
  elseif(VORANTEX_SANITIZE)
    set(VORANTEX_TEST_SET light)
  else()
    set(VORANTEX_TEST_SET all)
  endif()
endif()
if(NOT VORANTEX_TEST_SET MATCHES "^(all|light|threads)$")
  message(FATAL_ERROR "VORANTEX_TEST_SET must be all, light or threads (it is '${VORANTEX_TEST_SET}')")
endif()
message(STATUS "Tests of this configuration: ${VORANTEX_TEST_SET}")

# Sets out_var to TRUE when tests carrying the given labels run in this
# configuration.
function(vorantex_tests_run_here out_var)
  set(run TRUE)
  if(VORANTEX_TEST_SET STREQUAL "light" AND "heavy" IN_LIST ARGN)
    set(run FALSE)
  elseif(VORANTEX_TEST_SET STREQUAL "threads" AND NOT "threads" IN_LIST ARGN)
    set(run FALSE)
  endif()
  set(${out_var} ${run} PARENT_SCOPE)
endfunction()

# A GoogleTest executable registered with CTest, one test per case.
# Tests run in the run tree's working folder unless WORKING_DIRECTORY is given.
# LABELS may name several labels (for example "window threads"); FIXTURES
# names CTest fixtures every case requires (their set-up tests run first).
function(vorantex_gtest target)
  cmake_parse_arguments(ARG "" "WORKING_DIRECTORY" "LABELS;FIXTURES" ${ARGN})
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY ${RUN_PROGRAM_DIR})
  endif()
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main Threads::Threads)
  vorantex_host_program(${target})
  vorantex_tests_run_here(run ${ARG_LABELS})
  if(NOT run)
    # Not run in this configuration: not built either (unless something
    # else needs it), and not registered, so CTest never looks for it.
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY VORANTEX_TEST_TARGETS ${target})
  set(first_label "")
  if(ARG_LABELS)
    list(GET ARG_LABELS 0 first_label)
  endif()
  # The long cases start first, so that the short ones fill the other
  # cores around them instead of one long case running alone at the end.
  set(cost 0)
  if("heavy" IN_LIST ARG_LABELS)
    set(cost 1000)
  endif()
  # An empty LABELS value would vanish from the list and leave "COST" as
  # the label: give LABELS only when there is one.
  set(discovered_properties COST ${cost})
  if(first_label)
    list(PREPEND discovered_properties LABELS ${first_label})
  endif()
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${discovered_properties})
  # A list cannot travel through gtest_discover_tests' PROPERTIES: several
  # labels and the fixtures are set once the cases are known.
  list(LENGTH ARG_LABELS label_count)
  if(label_count GREATER 1 OR ARG_FIXTURES)
    set(properties "")
    if(label_count GREATER 1)
      string(APPEND properties " LABELS \"${ARG_LABELS}\"")
    endif()
    if(ARG_FIXTURES)
      string(APPEND properties " FIXTURES_REQUIRED \"${ARG_FIXTURES}\"")
    endif()
    set(properties_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake)
    file(WRITE ${properties_file}
      "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES${properties})\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties_file})
  endif()
endfunction()

# Every build-system target of dir and of the folders below it.
function(_vorantex_targets_below dir out_var)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _vorantex_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out_var} ${targets} PARENT_SCOPE)
endfunction()

# The targets of the components themselves: every target of the default
# build defined outside tests/ and bench/ (programs, plug-ins, the libraries
# they link, the run tree's files such as fly.dat and the installed
# Vorantex.dll).
function(_vorantex_run_tree_parts targets out_var)
  set(parts "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
    get_target_property(dir ${target} SOURCE_DIR)
    string(FIND "${dir}/" "${PROJECT_SOURCE_DIR}/tests/" in_tests)
    string(FIND "${dir}/" "${PROJECT_SOURCE_DIR}/bench/" in_bench)
    if(type STREQUAL "INTERFACE_LIBRARY" OR excluded OR in_tests EQUAL 0 OR in_bench EQUAL 0)
      continue()
    endif()
    list(APPEND parts ${target})
  endforeach()
  set(${out_var} ${parts} PARENT_SCOPE)
endfunction()

# Called once every component is added. vorantex_tests builds the test
# executables this configuration runs (with what they need); vorantex_run_tree
# builds what the run tree needs to play (`make run`), and no test. In a
# configuration that runs only some tests, the default target is just the
# tests: every other target (programs, tools, plug-ins, benchmarks,
# libraries) is built only where a test needs it.
function(vorantex_finish_build)
  _vorantex_targets_below(${PROJECT_SOURCE_DIR} targets)
  _vorantex_run_tree_parts("${targets}" parts)
  get_property(tests GLOBAL PROPERTY VORANTEX_TEST_TARGETS)
  add_custom_target(vorantex_tests)
  if(tests)
    add_dependencies(vorantex_tests ${tests})
  endif()
  add_custom_target(vorantex_run_tree)
  if(parts)
    add_dependencies(vorantex_run_tree ${parts})
  endif()
  if(VORANTEX_TEST_SET STREQUAL "all")
    return()
  endif()
  foreach(target IN LISTS targets)
    if(NOT target IN_LIST tests)
      set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    endif()
  endforeach()
endfunction()

# Of the given "target=Name" pairs (or plain targets), those whose target is
# built in this tree: their targets go to targets_var, and one item each to
# text_var, formatted by `format` with <FILE> for the target's file and
# <NAME> for the name, each item followed by '|'. For example
#   vorantex_built_plugins(targets text "<NAME>=<FILE>" tradox_plugin=Tradox)
function(vorantex_built_plugins targets_var text_var format)
  set(targets)
  set(text)
  foreach(pair IN LISTS ARGN)
    string(REPLACE "=" ";" parts ${pair})
    list(GET parts 0 target)
    set(name "")
    list(LENGTH parts count)
    if(count GREATER 1)
      list(GET parts 1 name)
    endif()
    if(TARGET ${target})
      list(APPEND targets ${target})
      string(REPLACE "<NAME>" "${name}" item "${format}")
      string(REPLACE "<FILE>" "$<TARGET_FILE:${target}>" item "${item}")
      string(APPEND text "${item}|")
    endif()
  endforeach()
  set(${targets_var} ${targets} PARENT_SCOPE)
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

# A program that loads plug-ins: it exports the message-box bridge so that
# boxes its plug-ins show reach the program's own handler.
function(vorantex_host_program target)
  target_link_libraries(${target} PRIVATE vorantex_host_bridge)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
endfunction()
