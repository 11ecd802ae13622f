# GIF export speed against giflib's encoder.
if(NOT TARGET PkgConfig::GIFLIB)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(GIFLIB REQUIRED IMPORTED_TARGET libgif)
endif()
qv32_add_bench(gif_bench qv32_gif PkgConfig::GIFLIB)
