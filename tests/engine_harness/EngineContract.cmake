# The engine contract tests, shared by every engine plug-in. Included by
# tests/CMakeLists.txt before the test folders, so every
# tests/<engine>/CMakeLists.txt can call
#
#   vorantex_engine_contract(<test_target> PLUGIN_TARGET <target>
#                            FILE <Name.dll> RULES <russian|pool|brazil|checkers>
#                            [LABELS <more labels>])
#
# which builds one GoogleTest executable running the shared contract tests
# (contract_test.cpp) against that plug-in: copied into a temporary run tree
# as Engines/<Name.dll>, loaded through the host's loader, driven by the
# host's engine host, every move checked by the reference rules of RULES.
# The executable is labelled "threads" (it runs under ThreadSanitizer too).
set(ENGINE_HARNESS_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "")

function(vorantex_engine_contract test_target)
  cmake_parse_arguments(ARG "" "PLUGIN_TARGET;FILE;RULES" "LABELS" ${ARGN})
  if(NOT ARG_PLUGIN_TARGET OR NOT ARG_FILE OR NOT ARG_RULES)
    message(FATAL_ERROR "vorantex_engine_contract(${test_target}): PLUGIN_TARGET, FILE and RULES are required")
  endif()
  if(NOT ARG_RULES MATCHES "^(russian|pool|brazil|checkers)$")
    message(FATAL_ERROR "vorantex_engine_contract(${test_target}): RULES must be russian, pool, brazil or checkers")
  endif()
  add_executable(${test_target} ${ENGINE_HARNESS_DIR}/contract_test.cpp)
  target_link_libraries(${test_target} PRIVATE engine_harness)
  target_compile_definitions(${test_target} PRIVATE
    CONTRACT_PLUGIN_PATH="$<TARGET_FILE:${ARG_PLUGIN_TARGET}>"
    CONTRACT_FILE="${ARG_FILE}"
    CONTRACT_RULES="${ARG_RULES}")
  add_dependencies(${test_target} ${ARG_PLUGIN_TARGET})
  vorantex_gtest(${test_target} LABELS threads ${ARG_LABELS})
endfunction()
