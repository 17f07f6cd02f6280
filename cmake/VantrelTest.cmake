# vantrel_add_test(NAME target SOURCES a.cpp b.cpp LIBS lib... [QT])
# One executable per area; every TEST in it becomes its own CTest entry. A
# test that hangs (a window waiting for an answer nobody gives) fails after
# five minutes instead of holding up the whole run.
function(vantrel_add_test)
  cmake_parse_arguments(T "QT" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} vantrel_qt_test_main GTest::gtest)
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} vantrel_test_support GTest::gtest_main)
  endif()
  gtest_discover_tests(${T_NAME}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VANTREL_BIN_DIR=${CMAKE_BINARY_DIR}/bin" TIMEOUT 300
    DISCOVERY_TIMEOUT 60)
endfunction()
