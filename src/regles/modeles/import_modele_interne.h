// What the files of `import_modele` share: the sentences of the archives and the table of named
// character references.
#pragma once

#include <QString>

#include <cstddef>

namespace import_modele {

// One named character reference: its name as written after "&" (with or without its ";") and the
// UTF-8 text it stands for.
struct Entite {
    const char* nom;
    const char* valeur;
};
// Sorted by name, byte order.
extern const Entite ENTITES[];
extern const std::size_t NOMBRE_ENTITES;

// The character of a Windows-1252 byte from 0x80 to 0x9F (0 for the five undefined ones); the
// numeric references of these code points stand for the same characters.
char16_t windows_1252(unsigned char octet);

}  // namespace import_modele
