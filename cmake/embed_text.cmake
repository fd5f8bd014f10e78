# Writes a text file as a C++ string, for tests that read a file of the sources on any system.
# cmake -DIN=po/en.po -DNAME=enPoText -DOUT=en_po.cpp -P embed_text.cmake
file(READ ${IN} text)
file(WRITE ${OUT}.new "// Made at build time from ${IN}; never edited by hand.
extern const char ${NAME}[];
const char ${NAME}[] = R\"zwirbtext(${text})zwirbtext\";
")
file(RENAME ${OUT}.new ${OUT})
