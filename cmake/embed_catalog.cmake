# Writes a catalog file as a C++ array for a program that carries its catalog inside.
# cmake -DMO=zwirbelhut.mo -DOUT=catalog_en.cpp -P embed_catalog.cmake
file(READ ${MO} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUT}.new "// Made at build time from po/en.po; never edited by hand.
#include \"platform/common/catalog.h\"

namespace platform {

const unsigned char englishCatalog[] = {
    ${bytes}
};
const std::size_t englishCatalogSize = ${size};

}  // namespace platform
")
file(RENAME ${OUT}.new ${OUT})
