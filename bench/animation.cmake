# The real-time zoom: a fixed flight through the 2D frame step at three sizes, its lines on the
# job pool against one thread and against whole-image recalculation.
if(TARGET qv32_animation_core)
  qv32_add_bench(zoom_bench qv32_animation_core)
endif()
