# The string table: ko.tsv (the default) and neutral.tsv, built into the binary as
# generated sources, so the program reads no data file at run time.
set(strings_dir ${CMAKE_CURRENT_LIST_DIR})
set(strings_gen ${CMAKE_CURRENT_BINARY_DIR}/strings)
file(MAKE_DIRECTORY ${strings_gen})

foreach(pair "ko;KoreanStringTableText" "neutral;NeutralStringTableText")
  list(GET pair 0 table)
  list(GET pair 1 symbol)
  set(out ${strings_gen}/${table}_table.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${strings_dir}/${table}.tsv -DOUTPUT=${out}
            -DSYMBOL=${symbol} -P ${strings_dir}/EmbedText.cmake
    DEPENDS ${strings_dir}/${table}.tsv ${strings_dir}/EmbedText.cmake
    COMMENT "Embedding the ${table} string table"
    VERBATIM)
  list(APPEND resources_sources ${out})
endforeach()

list(APPEND resources_sources ${strings_dir}/BuiltInStrings.cpp)
list(APPEND resources_libs platform_sys)
