# Common warning set and helpers for every target of the project.
function(puppy_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local
        -Wnon-virtual-dtor -Woverloaded-virtual -Wno-missing-field-initializers
        $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()

# puppy_library(NAME SOURCES ... DEPS ...): a library with the repo root on its include path.
# Shared, so that every component type a library registers for scene data is known as soon
# as the library is loaded, even when no code names the type.
function(puppy_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${name} SHARED ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    puppy_warnings(${name})
    # The game executable links every project library, so their registrations load with it.
    set_property(GLOBAL APPEND PROPERTY PUPPY_LIBRARIES ${name})
endfunction()

# puppy_add_subdirs(): adds every direct subfolder that has a CMakeLists.txt, in name order,
# so a new folder needs no edit of its parent.
function(puppy_add_subdirs)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
        ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child ${children})
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
                AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# Whole runs of the game (end-to-end tests and scripted runs of the binary) share one limit:
# on a loaded machine a page played in the sanitizer build takes minutes, which is no hang.
set(PUPPY_E2E_TIMEOUT 1500)

# puppy_game_run(NAME SCRIPT FILE [SCENE NAME] [ARGS ...] [WINDOW [SCREEN WxHxD]] [SHOT FILE]
#                [DATA FOLDER]):
# the game itself played by an input script, with a data folder of its own under the build
# folder (NAME/data, shots in NAME/shots): headless, or with WINDOW in a window on a virtual X
# display. SHOT names a screenshot the run must leave. Skipped without the game or xvfb-run.
function(puppy_game_run name)
    cmake_parse_arguments(ARG "WINDOW" "SCRIPT;SCENE;SHOT;SCREEN;DATA" "ARGS" ${ARGN})
    if(NOT TARGET puppyyard)
        return()
    endif()
    set(work ${CMAKE_CURRENT_BINARY_DIR}/${name})
    set(game "'$<TARGET_FILE:puppyyard>' --headless")
    if(ARG_WINDOW)
        find_program(XVFB_RUN xvfb-run)
        if(NOT XVFB_RUN)
            return()
        endif()
        if(NOT ARG_SCREEN)
            set(ARG_SCREEN 1280x720x24)
        endif()
        set(game "'${XVFB_RUN}' -a -s '-screen 0 ${ARG_SCREEN}' '$<TARGET_FILE:puppyyard>'")
    endif()
    set(args "")
    if(ARG_SCENE)
        set(args "--scene ${ARG_SCENE}")
    endif()
    list(JOIN ARG_ARGS " " extra)
    set(check "")
    if(ARG_SHOT)
        set(check " && test -s '${work}/shots/${ARG_SHOT}'")
    endif()
    # DATA: saved progress the run starts from, copied in so the run never writes the original
    set(seed "")
    if(ARG_DATA)
        set(seed " && mkdir -p '${work}/data' && cp -R '${ARG_DATA}/.' '${work}/data/'")
    endif()
    add_test(NAME ${name}
        COMMAND sh -c "rm -rf '${work}'${seed} && ${game} ${args} ${extra} --script '${ARG_SCRIPT}' \
--data-dir '${work}/data' --shots-dir '${work}/shots'${check}")
    # The software rasteriser starts a thread per core in every process; two are plenty.
    set_tests_properties(${name} PROPERTIES TIMEOUT ${PUPPY_E2E_TIMEOUT}
        ENVIRONMENT "PUPPY_ASSET_DIR=${PUPPY_ASSET_DIR};LP_NUM_THREADS=2")
endfunction()

# puppy_test(NAME SOURCES ... DEPS ...): one gtest executable registered with ctest.
function(puppy_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name} PRIVATE PUPPY_ASSET_DIR="${PUPPY_ASSET_DIR}"
        PUPPY_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
    puppy_warnings(${name})
    # End-to-end runs play whole pages; in the sanitizer build on a busy machine one can take
    # several minutes, which is no hang.
    set(_timeout 300)
    if(name MATCHES "^test_e2e")
        set(_timeout ${PUPPY_E2E_TIMEOUT})
    endif()
    # Tests that save values without a folder of their own never touch the user's data.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${_timeout} ENVIRONMENT "PUPPY_ASSET_DIR=${PUPPY_ASSET_DIR}"
            ENVIRONMENT_MODIFICATION "PUPPY_DATA_DIR=set:${CMAKE_BINARY_DIR}/test-data")
endfunction()
