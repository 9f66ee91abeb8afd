# Writes SORTIE, a C++ source holding the bytes of ENTREE as MIREVO_POLICE_PDF (and their count as
# MIREVO_POLICE_PDF_TAILLE): the font the demo instance draws its PDFs with, compiled in.
file(READ "${ENTREE}" hexa HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," octets "${hexa}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" octets "${octets}")
file(WRITE "${SORTIE}.tmp"
     "// Generated from ${ENTREE}: do not edit.\n"
     "extern const unsigned char MIREVO_POLICE_PDF[] = {\n${octets}\n};\n"
     "extern const unsigned long MIREVO_POLICE_PDF_TAILLE = sizeof MIREVO_POLICE_PDF;\n")
file(RENAME "${SORTIE}.tmp" "${SORTIE}")
