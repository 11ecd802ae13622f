# Speed of the floating-point kernels and the fast block driver against a plain x87 loop.
qv32_add_bench(kernel_bench qv32_engine)
