# ilb_test_zip: the single-member zips in memory that tests write and read
# (MemZip.h), on the builder's zip records and zlib. Included by the tests of
# both trees.
if(NOT TARGET ilb_test_zip)
  add_library(ilb_test_zip STATIC ${CMAKE_CURRENT_LIST_DIR}/MemZip.cpp)
  target_compile_options(ilb_test_zip PRIVATE ${CORVANA_WARNINGS})
  target_include_directories(ilb_test_zip PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(ilb_test_zip PUBLIC ilb_builder)
endif()
