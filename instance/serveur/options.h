// The settings of the demo instance, as its command line gives them.
#pragma once

#include "reglages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace instance {

// The switches that make the instance misbehave on purpose, for the reliability tests.
struct Pannes {
    int latence_ms = 0;      // every answer under /api/v1 waits this long
    double panne_5xx = 0.0;  // share of requests answered 503 (0 to 1)
    double coupure = 0.0;    // share of answers whose connection drops halfway (0 to 1)
    // The snapshot stream drops its connection after this many lines (0: never), or right after
    // the first batch of this resource (empty: never), before its end message.
    int coupure_flux_lignes = 0;
    std::string coupure_flux_ressource;
    // The instance ends at once (SIGKILL on itself) after it applied the next write named by its
    // `X-Ecriture`, before that write is committed with its name and answered: a power cut of the
    // server at the worst moment.
    bool fin_apres_ecriture = false;
};

struct Options {
    int port = 8765;  // 0: a free port chosen by the system
    std::string base;
    // The demonstration account, a build setting shared with the workstation.
    std::string identifiant = MIREVO_DEMO_IDENTIFIANT;
    std::string mot_de_passe = MIREVO_DEMO_MOT_DE_PASSE;
    // The demonstration teacher of the first school, a build setting too.
    std::string identifiant_enseignant = MIREVO_DEMO_ENSEIGNANT_IDENTIFIANT;
    std::string mot_de_passe_enseignant = MIREVO_DEMO_ENSEIGNANT_MOT_DE_PASSE;
    int eleves = 0;  // 0: the demo school; N: a large school of N pupils
    // The API revision /capacites/ declares, and the views follow (0: the instance's own).
    int revision = 0;
    Pannes pannes;
    std::optional<std::uint64_t> graine;  // the draw of the faults and of the generated school
    int duree_jeton_s = 900;              // life of an access token
    int lot_instantane = 500;             // rows per batch of the snapshot stream
    int taille_page = 100;                // rows of a list page when the request names no size
    std::string version_minimale = "0.1.0";
    std::string url_telechargement = "https://mirevo.app/telecharger/";  // given with the minimum
    std::string message_version;                                         // idem; empty: none
    bool pilotage = false;  // the control addresses under /pilotage/ (tests only)
    // Deadlines of a connection, in seconds: a request's head, its body, a kept-alive silence.
    int delai_entete_s = 10;
    int delai_corps_s = 30;
    int delai_inactif_s = 5;
    bool annoncer_demo = false;  // /marque/ declares the demonstration account to everyone
    bool aide = false;
};

namespace options {

// The environment variable that may give the demonstration account's password (out of the
// process list, as `--mot-de-passe-fichier` does).
inline constexpr const char* VARIABLE_MOT_DE_PASSE = "MIREVO_DEMO_MOT_DE_PASSE";

// Reads the arguments (without the program's name), and the password's environment variable when
// no option gives it. Throws Erreur with a French sentence that names the faulty option.
Options lire(const std::vector<std::string>& arguments);

// The text `--aide` prints.
std::string aide();

}  // namespace options

}  // namespace instance
