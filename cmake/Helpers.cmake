# Shared compile settings for the project's own code.
add_library(vi_options INTERFACE)
target_compile_features(vi_options INTERFACE cxx_std_20)
target_compile_options(vi_options INTERFACE
  -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion -Werror -Wno-error=deprecated-declarations
  # g++ 12 reports false positives inside the standard library at -O2 (-Wrestrict on std::string
  # concatenation is silenced outright: it fires on correct code in every release build).
  $<$<CXX_COMPILER_ID:GNU>:-Wno-error=maybe-uninitialized -Wno-error=stringop-overflow
                            -Wno-error=array-bounds -Wno-restrict>)
target_compile_definitions(vi_options INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
# Nothing replaces the shared program library's functions at load time, so calls between them may
# be inlined (and vi_program binds them inside itself at link time, see CMakeLists.txt).
target_compile_options(vi_options INTERFACE -fno-semantic-interposition)
if(VI_SANITIZE)
  # The standard library's own checks too (an index past a container's end aborts with its message).
  target_compile_options(vi_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=undefined
                         -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS)
  target_link_options(vi_options INTERFACE -fsanitize=address,undefined)
endif()
if(VI_TSAN)
  target_compile_options(vi_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(vi_options INTERFACE -fsanitize=thread)
endif()
if(VI_FUZZ)  # coverage for libFuzzer in every object; the fuzz targets link libFuzzer itself
  target_compile_options(vi_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
target_link_libraries(vi_options INTERFACE Threads::Threads)

# Every .cpp below DIR (recursively) becomes part of OBJECT library NAME. OBJECT libraries keep the
# self-registering statics of each class: nothing is dropped by the linker.
function(vi_add_object_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)  # a layer with nothing in it yet still links
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${sources} "")
  endif()
  add_library(${name} OBJECT ${sources})
  target_link_libraries(${name} PUBLIC vi_options)
endfunction()

# Links the whole program (engine, system, bundle-builder library: the shared vi_program) into TARGET.
function(vi_link_program target)
  target_link_libraries(${target} PRIVATE vi_program)
endfunction()

# An executable made of SOURCES that links the program and the shared test helpers.
function(vi_add_program_executable name)
  add_executable(${name} ${ARGN})
  vi_link_program(${name})
  target_link_libraries(${name} PRIVATE vi_test_common)
endfunction()

# One test executable made of SOURCES, its GoogleTest cases registered one by one with ctest.
function(vi_add_test name)
  vi_add_program_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gmock GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
                       ENVIRONMENT "VI_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                       ENVIRONMENT_MODIFICATION "VI_BINARY_DIR=set:${PROJECT_BINARY_DIR}")
endfunction()

# One benchmark executable made of SOURCES.
function(vi_add_bench name)
  vi_add_program_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE benchmark::benchmark benchmark::benchmark_main)
endfunction()

# One executable per folder below the current source folder that holds a file matching PATTERN;
# every .cpp of that folder goes in it. The executable is PREFIX followed by the folder's path
# with '_' for '/', made by the function ADDER (vi_add_test, vi_add_bench).
function(vi_add_per_folder pattern prefix adder)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
  set(dirs "")
  foreach(f ${files})
    get_filename_component(d ${f} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(d ${dirs})
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${d})
    string(REPLACE "/" "_" name "${rel}")
    file(GLOB sources CONFIGURE_DEPENDS ${d}/*.cpp)
    cmake_language(CALL ${adder} ${prefix}${name} ${sources})
  endforeach()
endfunction()
