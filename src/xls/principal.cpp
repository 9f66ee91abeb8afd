// `mirevo-xls`: reads one Excel 97-2003 workbook with FreeXL and writes the cells of its first data
// sheet to standard output in the frames of `regles/trames_xls.h`. The workstation runs it as a
// child process so that a damaged file that brings FreeXL down (or makes it leak) never reaches
// the workstation itself: the workbook comes on standard input (a file already removed from its
// folder), or from the path given.
//
// Its time and memory are capped before it opens the workbook, and once the workbook is open it is
// closed to files, sockets and other processes (`confinement.h`). `--essai-confinement PATH`, for
// the tests, opens the workbook on standard input the same way, then tries to open PATH, make
// sockets and start a process, and writes one line of what each gave.
//
// Exit status 0 after the end frame; 2 when FreeXL does not open the file as a plain workbook.
#include "regles/tableur/tableur.h"
#include "regles/tableur/trames_xls.h"
#include "xls/confinement.h"

#include <QString>

#include <freexl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int OUVERTURE_IMPOSSIBLE = 2;
constexpr int ECRITURE_IMPOSSIBLE = 3;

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

// What each forbidden step gave, "refus" or "permis", on one line: a file opened, a socket made
// (and a connection to the loopback), a process started.
int essayer(const char* chemin, bool filtre) {
    std::string ligne = filtre ? "filtre=oui" : "filtre=non";
    const auto noter = [&](const char* quoi, bool permis) {
        ligne += std::string(" ") + quoi + "=" + (permis ? "permis" : "refus");
    };
    const int fd = ::open(chemin, O_RDONLY);
    noter("fichier", fd >= 0);
    const int tcp = ::socket(AF_INET, SOCK_STREAM, 0);
    noter("socket", tcp >= 0);
    if (tcp >= 0) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(9);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        noter("connexion",
              ::connect(tcp, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 || errno == ECONNREFUSED);
    }
    noter("unix", ::socket(AF_UNIX, SOCK_STREAM, 0) >= 0);
    const pid_t fils = ::fork();
    if (fils == 0) ::_exit(0);
    noter("processus", fils > 0);
    if (fils > 0) ::waitpid(fils, nullptr, 0);
    ligne += "\n";
    return ::write(STDOUT_FILENO, ligne.data(), ligne.size()) == static_cast<ssize_t>(ligne.size())
               ? 0
               : ECRITURE_IMPOSSIBLE;
}

int lire(const char* chemin, const char* essai) {
    // Never closed: the process ends when the sheet is written.
    struct {
        const void* h = nullptr;
    } p;
    if (freexl_open(chemin, &p.h) != FREEXL_OK) return OUVERTURE_IMPOSSIBLE;
    // FreeXL has read the whole workbook into memory: nothing more is opened from here on.
    const bool filtre = confinement::resserrer();
    if (essai) return essayer(essai, filtre);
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
    confinement::plafonner();
    const bool essai = argc > 2 && std::strcmp(argv[1], "--essai-confinement") == 0;
    const int code = essai ? lire("/dev/stdin", argv[2]) : lire(argc > 1 ? argv[1] : "/dev/stdin", nullptr);
    ::_exit(code);
}
