// The frames in which the legacy workbook reader's child process (`mirevo-xls`) writes the cells
// it reads to its standard output, and the reading of them back. A frame is one byte of kind, the
// payload's length as four bytes little-endian, then the payload:
//
//   F  the sheet chosen: one byte (1 in the 1904 date system, else 0), then its name in UTF-8
//   L  a new row                         V  an empty cell
//   I  an integer, eight bytes           R  a real number, the eight bytes of an IEEE double
//   T  a text in UTF-8                   D  a date, time or date-time as the library writes it
//   X  a filled row lies past the rows read
//   Z  the end: the number of rows written, four bytes
//
// Numbers are little-endian whatever the machine.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace trames_xls {

enum class Genre : char {
    Feuille = 'F',
    Ligne = 'L',
    Vide = 'V',
    Entier = 'I',
    Reel = 'R',
    Texte = 'T',
    Date = 'D',
    TropDeLignes = 'X',
    Fin = 'Z',
};

// The kind byte and the four bytes of length.
inline constexpr int ENTETE = 5;
// The largest payload a frame may carry: far over the longest text a BIFF cell holds (65,535
// characters, three bytes each in UTF-8).
inline constexpr std::uint32_t CHARGE_MAX = 256 * 1024;

// A frame that is no frame of this format (unknown kind, payload too long or of the wrong size).
class TrameInvalide : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Appends one frame to `sortie`; a payload over CHARGE_MAX is cut there.
void ecrire(std::string& sortie, Genre genre, std::string_view charge = {});
void ecrire_entier(std::string& sortie, std::int64_t n);
void ecrire_reel(std::string& sortie, double d);
void ecrire_fin(std::string& sortie, std::uint32_t lignes);

struct Trame {
    Genre genre;
    QByteArrayView charge;  // a view into the bytes given to `suivante`
};

// The frame starting at `position` in `octets`, and `position` moved past it; none while the
// bytes hold only part of it. Throws TrameInvalide as soon as its header shows it is not a frame.
std::optional<Trame> suivante(QByteArrayView octets, qsizetype& position);

// The payloads of the fixed-size kinds.
std::int64_t entier(QByteArrayView charge);
double reel(QByteArrayView charge);
std::uint32_t fin(QByteArrayView charge);

}  // namespace trames_xls
