/*
 * Turns the command line into an Options in one left-to-right pass, then applies the password's
 * environment variable and the checks that span several options. Values that need a range or a
 * file go through a small checker, and the first bad one ends the reading with an exception, so
 * lire returns a complete Options or nothing. An option given twice keeps its last value, but two
 * different sources on the command line for the demonstration password are refused. The help text
 * is written by hand beside the parser: a new option needs both a branch in lire and a line in
 * aide.
 */
#include "serveur/options.h"

#include "socle/erreurs.h"
#include "socle/json.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace instance {

namespace {

// Throws and never returns, which lets the callers go on after a failed check as if the value were
// good. The option's name opens the sentence, so pass it as the user typed it.
[[noreturn]] void refuser(const std::string& option, const QString& raison) {
    throw Erreur(QStringLiteral("Option %1 : %2").arg(json::qstring(option), raison));
}

// Bounds are inclusive. Callers narrow the result to int, so the range they pass must fit the type
// they cast to.
long long entier(const std::string& option, const std::string& texte, long long min, long long max) {
    long long v = 0;
    const auto [fin, ec] = std::from_chars(texte.data(), texte.data() + texte.size(), v);
    // The whole text must be consumed: for "80a" the conversion stops at the "a" and the value is
    // refused rather than read as 80. A number too large for long long sets ec and gets this same
    // message; so do a leading space or a plus sign, which from_chars does not accept.
    if (ec != std::errc() || fin != texte.data() + texte.size() || texte.empty())
        refuser(option, QStringLiteral("« %1 » n'est pas un nombre entier.").arg(json::qstring(texte)));
    if (v < min || v > max) refuser(option, QStringLiteral("la valeur doit aller de %1 à %2.").arg(min).arg(max));
    return v;
}

// Reads with a point as decimal separator whatever the locale, since from_chars ignores it: "0,25"
// stops at the comma and is refused.
double part(const std::string& option, const std::string& texte) {
    double v = 0;
    const auto [fin, ec] = std::from_chars(texte.data(), texte.data() + texte.size(), v);
    if (ec != std::errc() || fin != texte.data() + texte.size() || texte.empty())
        refuser(option, QStringLiteral("« %1 » n'est pas un nombre (0.25 pour un quart).").arg(json::qstring(texte)));
    // Written as a negated conjunction so that NaN, which from_chars can read and which fails both
    // comparisons, is refused too.
    if (!(v >= 0.0 && v <= 1.0)) refuser(option, QStringLiteral("la part doit aller de 0 à 1."));
    return v;
}

// The password a file holds: its first line. The file must be the user's own, readable by
// nobody else (0600 or less), and short.
std::string mot_de_passe_du_fichier(const std::string& option, const std::string& chemin) {
    // O_NOFOLLOW makes the open fail when the last component of the path is a symbolic link. The
    // checks below use fstat on this descriptor, not the path, so they bear on the very file that
    // is read.
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        refuser(option, QStringLiteral("le fichier %1 ne s'ouvre pas (%2).")
                            .arg(json::qstring(chemin), QString::fromLocal8Bit(std::strerror(errno))));
    struct stat etat {};
    const bool lu = ::fstat(fd, &etat) == 0;
    std::string texte;
    // Nothing is read unless the file passes these tests. The refusals wait until the descriptor
    // is closed, because refuser throws and would otherwise leave it open; the conditions are
    // therefore tested a second time below, one message for each.
    if (lu && S_ISREG(etat.st_mode) && (etat.st_mode & 077) == 0 && etat.st_uid == ::geteuid() &&
        etat.st_size <= 4096) {
        // One byte more than the limit, so that a file that grew after fstat still shows as too
        // long: the size of what was read is tested again below.
        char tampon[4097];
        ssize_t n = 0;
        while ((n = ::read(fd, tampon, sizeof tampon)) > 0 && texte.size() <= 4096)
            texte.append(tampon, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // Must stay the first refusal: when fstat failed, etat holds no real owner, mode or size for
    // the next ones to judge.
    if (!lu || !S_ISREG(etat.st_mode))
        refuser(option, QStringLiteral("%1 n'est pas un fichier ordinaire.").arg(json::qstring(chemin)));
    if (etat.st_uid != ::geteuid())
        refuser(option, QStringLiteral("le fichier %1 n'appartient pas à l'utilisateur qui lance l'instance.")
                            .arg(json::qstring(chemin)));
    // A mode of 0640 leaves 040 under the mask and is refused, shown in octal on four digits as
    // 0640; 0600 and 0400 pass.
    if ((etat.st_mode & 077) != 0)
        refuser(option, QStringLiteral("le fichier %1 est lisible par d'autres (droits %2) : réservez-le à son "
                                       "propriétaire (chmod 600).")
                            .arg(json::qstring(chemin))
                            .arg(static_cast<int>(etat.st_mode & 0777), 4, 8, QLatin1Char('0')));
    if (etat.st_size > 4096 || texte.size() > 4096)
        refuser(option, QStringLiteral("le fichier %1 est trop long pour un mot de passe.").arg(json::qstring(chemin)));
    // Cuts at the first carriage return or line feed, so "secret\r\n" gives "secret". Spaces are
    // kept as part of the password, and a file that begins with an empty line is refused as
    // holding none.
    const std::size_t fin = texte.find_first_of("\r\n");
    if (fin != std::string::npos) texte.resize(fin);
    if (texte.empty())
        refuser(option, QStringLiteral("le fichier %1 ne contient pas de mot de passe.").arg(json::qstring(chemin)));
    return texte;
}

}  // namespace

namespace options {

Options lire(const std::vector<std::string>& arguments) {
    Options o;
    std::string source_mot_de_passe;  // the option that gave it
    // Repeating the same option is allowed and the last value wins; a second, different option is
    // refused with the name of the first.
    const auto poser_mot_de_passe = [&](const std::string& option, std::string valeur) {
        if (!source_mot_de_passe.empty() && source_mot_de_passe != option)
            refuser(option, QStringLiteral("le mot de passe est déjà donné par %1 ; choisissez l'une des deux.")
                                .arg(json::qstring(source_mot_de_passe)));
        source_mot_de_passe = option;
        o.mot_de_passe = std::move(valeur);
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Takes the next argument and moves the loop past it. The name `a` stays bound to the
        // option itself, so messages still name it after the index has moved. The value is taken
        // as it comes, even when it begins with dashes: "--base --port" makes "--port" the path.
        const auto valeur = [&]() -> std::string {
            if (i + 1 >= arguments.size()) refuser(a, QStringLiteral("une valeur est attendue après l'option."));
            return arguments[++i];
        };
        // The reading goes on after the help flag, so a faulty option further on still throws.
        if (a == "--aide" || a == "-h" || a == "--help") {
            o.aide = true;
        } else if (a == "--port") {
            o.port = static_cast<int>(entier(a, valeur(), 0, 65535));
        } else if (a == "--base") {
            o.base = valeur();
            if (o.base.empty()) refuser(a, QStringLiteral("le chemin de la base est vide."));
        } else if (a == "--identifiant") {
            o.identifiant = valeur();
            if (o.identifiant.empty()) refuser(a, QStringLiteral("l'identifiant est vide."));
        } else if (a == "--mot-de-passe") {
            poser_mot_de_passe(a, valeur());
            if (o.mot_de_passe.empty()) refuser(a, QStringLiteral("le mot de passe est vide."));
        } else if (a == "--mot-de-passe-fichier") {
            const std::string chemin = valeur();
            // The file is read before the conflict between the two options is checked, so a bad
            // file is reported first.
            poser_mot_de_passe(a, mot_de_passe_du_fichier(a, chemin));
        } else if (a == "--delai-entete") {
            o.delai_entete_s = static_cast<int>(entier(a, valeur(), 1, 3600));
        } else if (a == "--delai-corps") {
            o.delai_corps_s = static_cast<int>(entier(a, valeur(), 1, 3600));
        } else if (a == "--delai-inactif") {
            o.delai_inactif_s = static_cast<int>(entier(a, valeur(), 1, 3600));
        } else if (a == "--identifiant-enseignant") {
            o.identifiant_enseignant = valeur();
            if (o.identifiant_enseignant.empty()) refuser(a, QStringLiteral("l'identifiant est vide."));
        } else if (a == "--mot-de-passe-enseignant") {
            o.mot_de_passe_enseignant = valeur();
            if (o.mot_de_passe_enseignant.empty()) refuser(a, QStringLiteral("le mot de passe est vide."));
        } else if (a == "--eleves") {
            o.eleves = static_cast<int>(entier(a, valeur(), 0, 1000000));
        } else if (a == "--revision") {
            // Zero, the default that stands for the instance's own revision, cannot be asked for
            // here: leaving the option out gives it.
            o.revision = static_cast<int>(entier(a, valeur(), 1, 1000));
        } else if (a == "--latence") {
            o.pannes.latence_ms = static_cast<int>(entier(a, valeur(), 0, 600000));
        } else if (a == "--panne-5xx") {
            o.pannes.panne_5xx = part(a, valeur());
        } else if (a == "--coupure") {
            o.pannes.coupure = part(a, valeur());
        } else if (a == "--coupure-flux") {
            o.pannes.coupure_flux_lignes = static_cast<int>(entier(a, valeur(), 0, 100000000));
        } else if (a == "--lot-instantane") {
            o.lot_instantane = static_cast<int>(entier(a, valeur(), 1, 10000));
        } else if (a == "--graine") {
            // The upper bound is 2^53 - 1 and the lower one zero, so the cast to unsigned keeps
            // the value. Giving 0 sets a seed, which differs from leaving the optional empty.
            o.graine = static_cast<std::uint64_t>(entier(a, valeur(), 0, 9007199254740991LL));
        } else if (a == "--duree-jeton") {
            // At most 31 days, 2678400 seconds, which fits an int.
            o.duree_jeton_s = static_cast<int>(entier(a, valeur(), 1, 31 * 86400));
        } else if (a == "--taille-page") {
            o.taille_page = static_cast<int>(entier(a, valeur(), 1, 1000));
        } else if (a == "--version-minimale") {
            o.version_minimale = valeur();
        } else if (a == "--url-telechargement") {
            o.url_telechargement = valeur();
        } else if (a == "--message-version") {
            o.message_version = valeur();
        } else if (a == "--pilotage") {
            o.pilotage = true;
        } else if (a == "--annoncer-demo") {
            o.annoncer_demo = true;
        } else {
            throw Erreur(
                QStringLiteral("Option inconnue : %1 (mirevo-instance --aide les liste).").arg(json::qstring(a)));
        }
    }
    // The command line wins over the environment, and the environment over the build's default. A
    // variable that is set but empty counts as absent.
    if (source_mot_de_passe.empty()) {
        if (const char* v = std::getenv(VARIABLE_MOT_DE_PASSE); v && *v) o.mot_de_passe = v;
    }
    // Compared after the loop, so the order of the options does not matter and a default can
    // collide too: giving one account the other's default identifier is refused. Both final checks
    // are skipped for the help, which must work without a base.
    if (!o.aide && o.identifiant_enseignant == o.identifiant)
        refuser("--identifiant-enseignant",
                QStringLiteral("l'enseignant de démonstration a besoin d'un identifiant à lui."));
    if (!o.aide && o.base.empty())
        throw Erreur(QStringLiteral("Précisez la base de données avec --base FICHIER (un fichier neuf est rempli "
                                    "d'une école de démonstration)."));
    return o;
}

// The MIREVO_ macros are joined to the neighbouring text at compile time, so they must be string
// literals. The other defaults in parentheses are typed by hand and must follow the initial values
// in Options.
std::string aide() {
    return "mirevo-instance : l'instance de démonstration (le serveur d'une école), sur 127.0.0.1 seulement.\n"
           "\n"
           "  --port P              port d'écoute (8765 ; 0 : un port libre, annoncé au démarrage)\n"
           "  --base FICHIER        base SQLite de l'instance ; un fichier neuf est rempli de l'école de démo\n"
           "  --identifiant ID      identifiant du compte de démonstration (" MIREVO_DEMO_IDENTIFIANT ")\n"
           "  --mot-de-passe MDP    mot de passe du compte de démonstration (" MIREVO_DEMO_MOT_DE_PASSE ") ;\n"
           "                        visible dans la liste des processus : préférez l'une des deux suivantes\n"
           "  --mot-de-passe-fichier FICHIER  le mot de passe est la première ligne de FICHIER (droits 0600)\n"
           "                        (ou la variable d'environnement MIREVO_DEMO_MOT_DE_PASSE)\n"
           "  --identifiant-enseignant ID  identifiant de l'enseignant de démonstration "
           "(" MIREVO_DEMO_ENSEIGNANT_IDENTIFIANT ")\n"
           "  --mot-de-passe-enseignant MDP  son mot de passe (" MIREVO_DEMO_ENSEIGNANT_MOT_DE_PASSE ")\n"
           "  --eleves N            à la création de la base : une grande école de N élèves\n"
           "  --revision N          révision de l'API annoncée, et que les vues suivent (celle de l'instance)\n"
           "  --duree-jeton S       durée de vie d'un jeton d'accès, en secondes (900)\n"
           "  --taille-page N       lignes d'une page de liste quand la requête n'en demande pas (100)\n"
           "  --version-minimale V  version minimale du poste de travail exigée (0.1.0)\n"
           "  --url-telechargement URL  adresse de téléchargement annoncée avec la version minimale\n"
           "  --message-version TEXTE   message annoncé avec la version minimale (aucun)\n"
           "  --latence MS          chaque réponse sous /api/v1 attend MS millisecondes\n"
           "  --panne-5xx PART      part des requêtes répondues 503 (de 0 à 1)\n"
           "  --coupure PART        part des réponses dont la connexion tombe à mi-chemin (de 0 à 1)\n"
           "  --coupure-flux N      le flux de l'instantané s'interrompt après N lignes (0 : jamais)\n"
           "  --lot-instantane N    lignes par lot du flux de l'instantané (500)\n"
           "  --graine N            graine du tirage des pannes et de l'école générée\n"
           "  --delai-entete S      délai d'une requête pour envoyer son en-tête, en secondes (10)\n"
           "  --delai-corps S       délai d'une requête pour envoyer son corps, en secondes (30)\n"
           "  --delai-inactif S     une connexion gardée ouverte sans requête est fermée après S secondes (5)\n"
           "  --pilotage            ouvre les adresses de pilotage des tests sous /pilotage/\n"
           "  --annoncer-demo       la marque annonce à tous le compte de démonstration (identifiant et mot de passe)\n"
           "  --aide                cette aide\n";
}

}  // namespace options

}  // namespace instance
