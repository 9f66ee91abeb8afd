/*
 * Packs cell values into byte frames appended to a string, and cuts a buffer of such frames back
 * into views, one per call. The only state is the caller's `position`: when `suivante` returns
 * nothing, the same position serves again once more bytes are there. The sizes the writers put in
 * a header must match those `taille_fixe` requires, or the reader throws.
 */
#include "regles/tableur/trames_xls.h"

#include <bit>
#include <cstring>

namespace trames_xls {

namespace {

// Shifts out the low byte first: 300 on four bytes gives 2C 01 00 00.
void ajouter_le(std::string& sortie, std::uint64_t n, int octets) {
    for (int i = 0; i < octets; ++i) sortie.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
}

std::uint64_t lire_le(QByteArrayView o, int octets) {
    std::uint64_t n = 0;
    // Through unsigned char first: where char is signed, a byte of 0x80 or more would spread its
    // sign over the higher bytes.
    for (int i = 0; i < octets; ++i) n |= static_cast<std::uint64_t>(static_cast<unsigned char>(o[i])) << (8 * i);
    return n;
}

// The payload size a kind requires, or -1 for a payload of any size up to CHARGE_MAX.
int taille_fixe(char genre) {
    switch (static_cast<Genre>(genre)) {
    case Genre::Ligne:
    case Genre::Vide:
    case Genre::TropDeLignes: return 0;
    case Genre::Entier:
    case Genre::Reel: return 8;
    case Genre::Fin: return 4;
    case Genre::Feuille:
    case Genre::Texte:
    case Genre::Date: return -1;
    }
    throw TrameInvalide("unknown frame kind");
}

}  // namespace

void ecrire(std::string& sortie, Genre genre, std::string_view charge) {
    // Cut before the length is written, so that header and payload agree.
    if (charge.size() > CHARGE_MAX) charge = charge.substr(0, CHARGE_MAX);
    sortie.push_back(static_cast<char>(genre));
    ajouter_le(sortie, charge.size(), 4);
    sortie.append(charge);
}

void ecrire_entier(std::string& sortie, std::int64_t n) {
    sortie.push_back(static_cast<char>(Genre::Entier));
    ajouter_le(sortie, 8, 4);
    ajouter_le(sortie, static_cast<std::uint64_t>(n), 8);
}

void ecrire_reel(std::string& sortie, double d) {
    sortie.push_back(static_cast<char>(Genre::Reel));
    ajouter_le(sortie, 8, 4);
    ajouter_le(sortie, std::bit_cast<std::uint64_t>(d), 8);
}

void ecrire_fin(std::string& sortie, std::uint32_t lignes) {
    sortie.push_back(static_cast<char>(Genre::Fin));
    ajouter_le(sortie, 4, 4);
    ajouter_le(sortie, lignes, 4);
}

std::optional<Trame> suivante(QByteArrayView octets, qsizetype& position) {
    if (position < 0 || position > octets.size()) throw TrameInvalide("position outside the bytes");
    const QByteArrayView reste = octets.sliced(position);
    if (reste.isEmpty()) return std::nullopt;
    // Looked up before the header is known to be whole, so an unknown kind throws on its first
    // byte alone.
    const int fixe = taille_fixe(reste[0]);
    if (reste.size() < ENTETE) return std::nullopt;
    const std::uint64_t longueur = lire_le(reste.sliced(1), 4);
    // Judged before the payload has arrived: a wrong length throws instead of waiting for more
    // bytes.
    if (longueur > CHARGE_MAX || (fixe >= 0 && longueur != static_cast<std::uint64_t>(fixe)))
        throw TrameInvalide("frame payload of a wrong size");
    // An integer frame takes 13 bytes: with 12 here, 7 < 8, and `position` stays unmoved.
    if (static_cast<std::uint64_t>(reste.size() - ENTETE) < longueur) return std::nullopt;
    position += ENTETE + static_cast<qsizetype>(longueur);
    return Trame{static_cast<Genre>(reste[0]), reste.sliced(ENTETE, static_cast<qsizetype>(longueur))};
}

std::int64_t entier(QByteArrayView charge) {
    // `lire_le` checks no bounds, so the size is settled first.
    if (charge.size() != 8) throw TrameInvalide("integer payload of a wrong size");
    return static_cast<std::int64_t>(lire_le(charge, 8));
}

double reel(QByteArrayView charge) {
    if (charge.size() != 8) throw TrameInvalide("real payload of a wrong size");
    return std::bit_cast<double>(lire_le(charge, 8));
}

std::uint32_t fin(QByteArrayView charge) {
    if (charge.size() != 4) throw TrameInvalide("end payload of a wrong size");
    return static_cast<std::uint32_t>(lire_le(charge, 4));
}

}  // namespace trames_xls
