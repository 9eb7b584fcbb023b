# Configures (does not build) a small outer project that adds this project with add_subdirectory.
# Run with -P and -DPROJECT_TO_EMBED=<this project's root> -DWORK_DIR=<a scratch build folder>.
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}"
    -S "${CMAKE_CURRENT_LIST_DIR}/embedding"
    -B "${WORK_DIR}"
    -DEMBEDDED_SOURCE_DIR=${PROJECT_TO_EMBED}
    -DCMAKE_BUILD_TYPE=Debug
    -DKELM_BUILD_TESTS=ON
    -DKELM_BUILD_BENCHMARKS=OFF
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
file(REMOVE_RECURSE "${WORK_DIR}")

if(NOT result EQUAL 0)
  message(FATAL_ERROR "Configuring the project as a subproject failed:\n${output}")
endif()
message(STATUS "Configured as a subproject")
