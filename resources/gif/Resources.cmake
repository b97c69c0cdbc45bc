# GIF files made by our own encoder: the forms' GIF pictures, and the fixtures of the
# GIF control's tests and benchmarks.
set(gif_dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND resources_sources ${gif_dir}/GifWriter.cpp ${gif_dir}/TitleImages.cpp)
