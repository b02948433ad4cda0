# Turns the pictures named in order.txt into C++ byte arrays: OUT_SOURCE gets the arrays and the table
# vqPngImages in id order, OUT_HEADER the ids. Run as a script: cmake -DIMAGES=... -DOUT_SOURCE=...
# -DOUT_HEADER=... -P embed.cmake
file(STRINGS ${IMAGES}/order.txt names)
list(LENGTH names count)

set(ids "")
set(arrays "")
set(table "")
set(id 0)
foreach(name IN LISTS names)
  string(TOLOWER ${name} file)
  file(READ ${IMAGES}/${file}.png bytes HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
  # Lines of 24 bytes keep the generated file readable in a debugger.
  string(REGEX REPLACE "((0x..,){24})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "static const unsigned char imgVQ_IMAGE_${name}[] = {\n    ${bytes}\n};\n")
  string(APPEND table "    {imgVQ_IMAGE_${name}, sizeof imgVQ_IMAGE_${name}},\n")
  string(APPEND ids "    VQ_IMAGE_${name} = ${id},\n")
  math(EXPR id "${id} + 1")
endforeach()

file(WRITE ${OUT_HEADER}.tmp
     "#pragma once\n// Generated from ide/images/order.txt: the id of each built-in picture.\n\n"
     "enum VqImageId : int {\n${ids}};\n\nconstexpr int vqPngImageCount = ${count};\n")
file(WRITE ${OUT_SOURCE}.tmp "// Generated from ide/images: the built-in pictures as PNG bytes.\n"
     "#include \"ide/vqresource.h\"\n\n${arrays}\nPNG_TEXT_ENTRY vqPngImages[${count}] = {\n${table}};\n")
# Unchanged output keeps its time stamp, so nothing that includes the ids rebuilds.
file(COPY_FILE ${OUT_HEADER}.tmp ${OUT_HEADER} ONLY_IF_DIFFERENT)
file(COPY_FILE ${OUT_SOURCE}.tmp ${OUT_SOURCE} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT_HEADER}.tmp ${OUT_SOURCE}.tmp)
