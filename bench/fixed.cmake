# Fixed-point kernels against the same iteration in GNU MPFR.
if(TARGET qv32_engine)
  qv32_add_bench(fixed_bench qv32_engine PkgConfig::MPFR)
endif()
