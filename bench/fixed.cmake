# Fixed-point kernels against the same iteration in GNU MPFR.
qv32_add_bench(fixed_bench qv32_engine PkgConfig::MPFR)
