# The calculations on the shared job pool against the same calculations on one thread.
if(TARGET qv32_engine AND TARGET qv32_render3d)
  qv32_add_bench(pool_bench qv32_render3d qv32_engine)
endif()
