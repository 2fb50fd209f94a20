# The matrix counts heap allocations inside every processed block: the suite carries its
# own copy of the allocation counter (a separate program from alloc_tests, so each
# replaces operator new and, on glibc, the malloc family for itself alone).
target_sources(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests/alloc/allocation_counter.cpp)
