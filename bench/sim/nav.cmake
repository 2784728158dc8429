# Navigation benchmark; bench/sim/CMakeLists.txt includes this file.
add_executable(bench_nav ${CMAKE_CURRENT_LIST_DIR}/NavBench.cpp)
target_link_libraries(bench_nav PRIVATE engine_nav benchmark::benchmark)
puppy_warnings(bench_nav)

# Physics and navigation together, as the yard runs them.
add_executable(bench_yard ${CMAKE_CURRENT_LIST_DIR}/YardBench.cpp)
target_link_libraries(bench_yard PRIVATE engine_nav engine_physics benchmark::benchmark)
puppy_warnings(bench_yard)
