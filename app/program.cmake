# The registration sequence names components of every layer, so it and the program sit on top.
add_library(reelsmith_registration STATIC ${CMAKE_SOURCE_DIR}/app/component_registration.cpp)
target_link_libraries(reelsmith_registration PUBLIC reelsmith_core reelsmith_engine)
target_link_libraries(reelsmith_registration PUBLIC reelsmith_playlist)

add_executable(reelsmith ${CMAKE_SOURCE_DIR}/app/main.cpp)
target_link_libraries(reelsmith PRIVATE reelsmith_registration)
install(TARGETS reelsmith RUNTIME DESTINATION bin)
