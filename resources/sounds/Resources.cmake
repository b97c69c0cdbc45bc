# The hover and click sounds of the skinned buttons, synthesised at first use.
list(APPEND resources_sources ${CMAKE_CURRENT_LIST_DIR}/Sounds.cpp)
