# The registration sequence names components of every layer, so it and the program sit on top.
add_library(reelsmith_registration STATIC ${CMAKE_SOURCE_DIR}/app/component_registration.cpp)
target_link_libraries(reelsmith_registration PUBLIC reelsmith_core reelsmith_engine)
target_link_libraries(reelsmith_registration PUBLIC reelsmith_playlist reelsmith_ui_services)

add_executable(reelsmith ${CMAKE_SOURCE_DIR}/app/main.cpp ${CMAKE_SOURCE_DIR}/app/run_application.cpp)
target_link_libraries(reelsmith PRIVATE reelsmith_registration reelsmith_ui reelsmith_resources)
# The skin library and the language libraries are found beside the program.
add_dependencies(reelsmith skin_controls reelsmith_lang_en reelsmith_lang_de)
install(TARGETS reelsmith RUNTIME DESTINATION bin)
