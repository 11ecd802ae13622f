// Compiled only to make a precompiled header (cmake/Qv32Options.cmake, qv32_pch_host); the header
// comes in through the compiler's command line.
