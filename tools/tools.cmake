# Programs built beside the engine (included from the top-level CMakeLists.txt).
