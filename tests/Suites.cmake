# The suites that the Linux and the Windows builds both run: their sources,
# relative to tests/, and the support library they share. A suite's new
# file goes here once; a build that leaves a file out says why where it
# removes it.
set(store_sources
  store/ProjectFormatTest.cpp
  store/ProjectManagerTest.cpp
  store/RegistrationEquivalenceTest.cpp)
set(migration_sources
  migration/FaultInjectionTest.cpp
  migration/MigrationPlanTest.cpp
  migration/MigrationProgressTest.cpp
  migration/MessageTextsTest.cpp
  migration/MigrationRunTest.cpp
  migration/MigrationSafetyTest.cpp
  migration/NewCtrlsTest.cpp
  migration/PlanCheckTest.cpp
  migration/RunGuardTest.cpp)
# Beside these, each system's child process and host helpers (cli/posix/,
# cli/win32/).
set(cli_sources
  cli/CliCheckTest.cpp
  cli/CliConsoleTest.cpp
  cli/CliDialogsTest.cpp
  cli/CliFleetTest.cpp
  cli/CliProcessTest.cpp
  cli/CliResumeTest.cpp
  cli/CliTestSupport.cpp)

function(pelmor_suite_support name)
  add_library(${name} STATIC
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/support/DocumentDifference.cpp
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/support/ScriptedDialogs.cpp)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  target_link_libraries(${name} PUBLIC pelmor_fixtures pelmor_core GTest::gtest PRIVATE pelmor_warnings)
  target_compile_definitions(${name} PUBLIC PELMOR_FIXTURES="${CMAKE_CURRENT_FUNCTION_LIST_DIR}/fixtures")
endfunction()
