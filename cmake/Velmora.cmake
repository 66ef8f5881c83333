# velmora_library(<folder> [DEPS lib...]): one library per source folder.
# Sources are every .cpp/.h of the folder (and its resource files), so adding
# a form never needs an edit here.
function(velmora_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/src/${folder})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
  if(NOT srcs)
    # A room with no code yet still passes its dependencies on, so the
    # libraries above it link the same way before and after it is built.
    add_library(velmora_${folder} INTERFACE)
    target_link_libraries(velmora_${folder} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(velmora_${folder} STATIC ${srcs})
  target_include_directories(velmora_${folder} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(velmora_${folder} PUBLIC ${ARG_DEPS})
endfunction()

# velmora_test(<folder> [DEPS lib...]): one GoogleTest program per test folder,
# registered with CTest, run headless with a timeout so a hang fails fast.
function(velmora_test folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/tests/${folder})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT srcs)
    return()
  endif()
  set(name velmora_${folder}_tests)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE velmora_test_support ${ARG_DEPS})
  # Every test prints QString, QDate and QVariant readably when it fails.
  target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h)
  add_test(NAME ${folder} COMMAND ${name})
  set_tests_properties(${folder} PROPERTIES TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELMORA_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
endfunction()
