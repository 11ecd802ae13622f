# Speed of the floating-point kernels and the fast block driver against a plain x87 loop.
qv32_add_bench(kernel_bench qv32_engine)
# The line length from which the interleaved z^2 + c frame beats the plain one.
qv32_add_bench(line_kernel_bench qv32_engine)
