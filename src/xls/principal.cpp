// `mirevo-xls`: reads one Excel 97-2003 workbook with FreeXL and writes the cells of its first data
// sheet to standard output in the frames of `regles/trames_xls.h`. The workstation runs it as a
// child process so that a damaged file that brings FreeXL down (or makes it leak) never reaches
// the workstation itself: the workbook comes on standard input (a file already removed from its
// folder), or from the path given.
//
// Exit status 0 after the end frame; 2 when FreeXL does not open the file as a plain workbook.
#include "regles/tableur/tableur.h"
#include "regles/tableur/trames_xls.h"

#include <QString>

#include <freexl.h>

#include <algorithm>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define MIREVO_XLS_SOUS_ASAN 1
#endif

namespace {

constexpr int OUVERTURE_IMPOSSIBLE = 2;
constexpr int ECRITURE_IMPOSSIBLE = 3;
#ifndef MIREVO_XLS_SOUS_ASAN
// What FreeXL may take for the declared used range of a damaged file (65,536 × 256 cells at most).
constexpr rlim_t MEMOIRE_MAX = rlim_t{2} << 30;
#endif

// Frames are gathered and written by large blocks; the process ends with _exit, so that a library
// that does not free what it took is not reported at exit by the leak checker.
class Sortie {
public:
    std::string tampon;
    void vider_si_plein() {
        if (tampon.size() >= 1 << 20) vider();
    }
    void vider() {
        std::size_t ecrit = 0;
        while (ecrit < tampon.size()) {
            const ssize_t n = ::write(STDOUT_FILENO, tampon.data() + ecrit, tampon.size() - ecrit);
            if (n <= 0) ::_exit(ECRITURE_IMPOSSIBLE);
            ecrit += static_cast<std::size_t>(n);
        }
        tampon.clear();
    }
};

std::string_view texte_de(const char* t) { return t ? std::string_view(t) : std::string_view(); }

// Whether a cell holds a value: a number, or a text or date that is not empty.
bool remplie(const FreeXL_CellValue& v) {
    switch (v.type) {
    case FREEXL_CELL_INT:
    case FREEXL_CELL_DOUBLE: return true;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: return v.value.text_value && *v.value.text_value;
    default: return false;
    }
}

void ecrire_cellule(std::string& s, const FreeXL_CellValue& v) {
    switch (v.type) {
    case FREEXL_CELL_INT: trames_xls::ecrire_entier(s, v.value.int_value); return;
    case FREEXL_CELL_DOUBLE: trames_xls::ecrire_reel(s, v.value.double_value); return;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: trames_xls::ecrire(s, trames_xls::Genre::Texte, texte_de(v.value.text_value)); return;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: trames_xls::ecrire(s, trames_xls::Genre::Date, texte_de(v.value.text_value)); return;
    default: trames_xls::ecrire(s, trames_xls::Genre::Vide);
    }
}

int lire(const char* chemin) {
    // Never closed: the process ends when the sheet is written.
    struct {
        const void* h = nullptr;
    } p;
    if (freexl_open(chemin, &p.h) != FREEXL_OK) return OUVERTURE_IMPOSSIBLE;
    unsigned info = 0;
    if (freexl_get_info(p.h, FREEXL_BIFF_PASSWORD, &info) != FREEXL_OK || info != FREEXL_BIFF_PLAIN)
        return OUVERTURE_IMPOSSIBLE;
    unsigned mode = FREEXL_BIFF_DATEMODE_1900;
    freexl_get_info(p.h, FREEXL_BIFF_DATEMODE, &mode);
    unsigned feuilles = 0;
    if (freexl_get_info(p.h, FREEXL_BIFF_SHEET_COUNT, &feuilles) != FREEXL_OK || feuilles == 0)
        return OUVERTURE_IMPOSSIBLE;

    // The first sheet that is not a help sheet, else the first one.
    unsigned short choisie = 0;
    std::string nom;
    for (unsigned i = 0; i < feuilles && i < 65535; ++i) {
        const char* n = nullptr;
        if (freexl_get_worksheet_name(p.h, static_cast<unsigned short>(i), &n) != FREEXL_OK) continue;
        if (i == 0) nom = texte_de(n);
        if (!tableur::_feuille_d_aide(QString::fromUtf8(texte_de(n)))) {
            choisie = static_cast<unsigned short>(i);
            nom = texte_de(n);
            break;
        }
    }
    if (freexl_select_active_worksheet(p.h, choisie) != FREEXL_OK) return OUVERTURE_IMPOSSIBLE;
    unsigned rangs = 0;
    unsigned short colonnes = 0;
    if (freexl_worksheet_dimensions(p.h, &rangs, &colonnes) != FREEXL_OK) return OUVERTURE_IMPOSSIBLE;
    const unsigned lus = std::min<unsigned>(rangs, tableur::LIGNES_XLS_MAX);
    const unsigned short largeur = std::min<unsigned short>(colonnes, tableur::COLONNES_MAX);

    Sortie sortie;
    std::string& s = sortie.tampon;
    trames_xls::ecrire(s, trames_xls::Genre::Feuille,
                       std::string(1, mode == FREEXL_BIFF_DATEMODE_1904 ? '\1' : '\0') + nom);
    FreeXL_CellValue v;
    for (unsigned r = 0; r < lus; ++r) {
        trames_xls::ecrire(s, trames_xls::Genre::Ligne);
        for (unsigned short c = 0; c < largeur; ++c) {
            if (freexl_get_cell_value(p.h, r, c, &v) != FREEXL_OK) v.type = FREEXL_CELL_NULL;
            ecrire_cellule(s, v);
        }
        sortie.vider_si_plein();
    }
    // A filled row past those read is told, so that the file is refused rather than cut.
    bool au_dela = false;
    for (unsigned r = lus; r < rangs && !au_dela; ++r) {
        for (unsigned short c = 0; c < largeur && !au_dela; ++c)
            au_dela = freexl_get_cell_value(p.h, r, c, &v) == FREEXL_OK && remplie(v);
    }
    if (au_dela) trames_xls::ecrire(s, trames_xls::Genre::TropDeLignes);
    trames_xls::ecrire_fin(s, lus);
    sortie.vider();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifndef MIREVO_XLS_SOUS_ASAN
    // The sanitizers reserve far more address space than this; without them, a damaged file's
    // declared range cannot take the machine's memory.
    const rlimit memoire{MEMOIRE_MAX, MEMOIRE_MAX};
    setrlimit(RLIMIT_AS, &memoire);
#endif
    const int code = lire(argc > 1 ? argv[1] : "/dev/stdin");
    ::_exit(code);
}
