# The predictor's tests (included by this folder's CMakeLists.txt).
set(predictor_test_dir ${CMAKE_CURRENT_LIST_DIR})

add_library(predictor_test_fixture STATIC ${predictor_test_dir}/predictor_fixture.cpp)
target_include_directories(predictor_test_fixture PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(predictor_test_fixture PUBLIC libtesk_test_support libtesk)

suite_test(predictor_test
           SOURCES ${predictor_test_dir}/predictor_state_table_test.cpp
                   ${predictor_test_dir}/predictor_setup_test.cpp
                   ${predictor_test_dir}/predictor_components_test.cpp
           LIBS predictor_test_fixture)

suite_test(predictor_roundtrip_test
           SOURCES ${predictor_test_dir}/predictor_roundtrip_test.cpp
           LIBS predictor_test_fixture)

suite_test(predictor_jit_test
           SOURCES ${predictor_test_dir}/predictor_jit_test.cpp
           LIBS predictor_test_fixture)

# Benchmarks of the predictor (bench/tesk-predictor/run.sh runs them).
suite_bench(tesk_predictor_bench
            SOURCES ${CMAKE_SOURCE_DIR}/bench/tesk-predictor/predictor_bench.cpp
                    ${CMAKE_SOURCE_DIR}/bench/tesk-predictor/report_error.cpp
            LIBS libtesk)
suite_bench(tesk_compress_bench
            SOURCES ${CMAKE_SOURCE_DIR}/bench/tesk-predictor/compress_bench.cpp
                    ${CMAKE_SOURCE_DIR}/bench/tesk-predictor/report_error.cpp
            LIBS libtesk)

suite_test(predictor_large_roundtrip_test
           SOURCES ${predictor_test_dir}/predictor_large_roundtrip_test.cpp
           LIBS predictor_test_fixture
           LABELS slow)

# Nothing in this test itself calls reportError: libtesk, named before the
# support library, must come before the definition there.
suite_test(table_memory_test
           SOURCES ${predictor_test_dir}/table_memory_test.cpp
           LIBS predictor_test_fixture libtesk libtesk_test_support)
