# Benchmarks of the numerics subsystem: fixed-point arithmetic and
# decimal conversion, with GNU MPFR as the yardstick for the multiplications.
qv32_add_bench(numerics_bench qv32_numerics PkgConfig::MPFR)
