# One warning set and one sanitizer switch for every target of the project.
option(VESK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# Off for a plain build, so a newer compiler's new warning never breaks a user's or packager's
# build; the project's own scripts and CI turn it on.
option(VESK_WERROR "Treat warnings as errors" OFF)

function(vesk_set_options target)
    target_compile_features(${target} PUBLIC cxx_std_20)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(VESK_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    # GCC 12 reports false overlaps (-Wrestrict) in inlined std::string concatenation at -O2
    # and above (GCC bug 105329); the warning is kept by every other compiler.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
    if(VESK_SANITIZE)
        target_compile_options(${target} PUBLIC -fsanitize=address,undefined
                                                -fno-sanitize-recover=all -fno-omit-frame-pointer)
        target_link_options(${target} PUBLIC -fsanitize=address,undefined)
    endif()
endfunction()

# A library made of every source file of its folder. Its headers are seen only by the targets
# that link it: each library's include root holds its own folder alone, so a folder that includes
# one it does not link (one above it) fails to build.
function(vesk_library target)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    set(root ${PROJECT_BINARY_DIR}/include/${target})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    if(NOT sources)
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${root})
        target_compile_features(${target} INTERFACE cxx_std_20)
        if(ARGN)
            target_link_libraries(${target} INTERFACE ${ARGN})
        endif()
        return()
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${root})
    vesk_set_options(${target})
    if(ARGN)
        target_link_libraries(${target} PUBLIC ${ARGN})
    endif()
    set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX)
endfunction()

# What every test program sees: tests/support and the repository's own test data.
function(vesk_test_support target)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${target} PRIVATE VESK_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
    vesk_set_options(${target})
endfunction()

# A GoogleTest executable made of every test source of its folder, registered with CTest.
function(vesk_test target)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources})
    vesk_test_support(${target})
    target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST)
endfunction()
