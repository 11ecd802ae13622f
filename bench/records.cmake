# Worker threads: the whole set on 0, 1, 2 and 4 workers against the slowest part run alone.
qv32_add_bench(thread_bench qv32_engine)
