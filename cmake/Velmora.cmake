# Our own code builds without a warning: gcc's -Wall -Wextra, made errors.
# Third-party headers come in as system includes and are not affected.
option(VELMORA_WERROR "Treat warnings in Velmora's own code as errors" ON)
function(velmora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra
    $<$<AND:$<BOOL:${VELMORA_WERROR}>,$<CXX_COMPILER_ID:GNU>>:-Werror>)
endfunction()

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
    velmora_pch_list(${folder} "${ARG_DEPS}" pch owner)
    velmora_build_speed(velmora_${folder} "${pch}" UNITY REUSE ${owner})
    return()
  endif()
  add_library(velmora_${folder} STATIC ${srcs})
  # Code includes "folder/File.h". Each library's include root holds its own
  # folder alone (a link to src/<folder>); the roots of the libraries below
  # come with their targets, so a library sees exactly its own folder and the
  # layers it links, and an include that points up or sideways does not compile.
  set(root ${PROJECT_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${dir} ${root}/${folder} SYMBOLIC)
  target_include_directories(velmora_${folder} PUBLIC ${root})
  target_link_libraries(velmora_${folder} PUBLIC ${ARG_DEPS})
  velmora_warnings(velmora_${folder})
  velmora_pch_list(${folder} "${ARG_DEPS}" pch owner)
  velmora_build_speed(velmora_${folder} "${pch}" UNITY REUSE ${owner})
endfunction()

# velmora_test(<folder> [DEPS lib...]): one GoogleTest program per test folder,
# registered with CTest, run headless with a timeout so a hang fails fast.
# FOLDERS names further test folders whose tests run in this program (one link of the tree less).
function(velmora_test folder)
  cmake_parse_arguments(ARG "" "" "DEPS;FOLDERS" ${ARGN})
  set(srcs)
  foreach(f ${folder} ${ARG_FOLDERS})
    set(dir ${PROJECT_SOURCE_DIR}/tests/${f})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  set(name velmora_${folder}_tests)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE velmora_test_support ${ARG_DEPS})
  # Every test prints QString, QDate and QVariant readably when it fails: the printers come first
  # in every file, through the precompiled header when there is one.
  set(printers ${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h)
  if(NOT VELMORA_PCH)
    target_compile_options(${name} PRIVATE -include ${printers})
  endif()
  velmora_warnings(${name})
  # Test programs reuse one of two precompiled headers: the support library's (the layers up to
  # ui) for the tests of the layers below core, velmora_test_pch's (up to core) for core's and
  # the modules'.
  set(pch_owner velmora_test_support)
  foreach(dep ${ARG_DEPS})
    if(TARGET ${dep} AND dep MATCHES "^velmora_")
      get_target_property(owner ${dep} VELMORA_PCH_OWNER)
      if(owner STREQUAL "velmora_core")
        set(pch_owner velmora_test_pch)
      endif()
      break()
    endif()
  endforeach()
  velmora_build_speed(${name} "" UNITY REUSE ${pch_owner})
  add_test(NAME ${folder} COMMAND ${name})
  set_tests_properties(${folder} PROPERTIES TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELMORA_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
endfunction()
