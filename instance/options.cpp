/*
 * Turns the command line into an `Options` value and holds the help text. `lire` walks the
 * arguments once, left to right: an option that needs a value takes the next argument through a
 * lambda that moves the shared index on, and numbers go through `entier` or `part`, which check
 * both syntax and range. A refusal is thrown as an `Erreur` with a French sentence, so the caller
 * gets either a value or an exception. Rules that compare or require options are judged after the
 * loop, and skipped when help was asked.
 */
#include "options.h"

#include "erreurs.h"
#include "json.h"

#include <charconv>

namespace instance {

namespace {

// Being noreturn lets a caller that must give back a value, like the `valeur` lambda, end a branch
// here without a return of its own.
[[noreturn]] void refuser(const std::string& option, const QString& raison) {
    throw Erreur(QStringLiteral("Option %1 : %2").arg(json::qstring(option), raison));
}

// The whole text must be the number: "12x" stops at the x, and " 12" or "+12" does not parse at
// all. A number too large for long long gets the same refusal as one that is no number.
long long entier(const std::string& option, const std::string& texte, long long min, long long max) {
    long long v = 0;
    const auto [fin, ec] = std::from_chars(texte.data(), texte.data() + texte.size(), v);
    if (ec != std::errc() || fin != texte.data() + texte.size() || texte.empty())
        refuser(option, QStringLiteral("« %1 » n'est pas un nombre entier.").arg(json::qstring(texte)));
    // Both bounds are accepted values. Callers cast the result to a narrower type and count on
    // this check to keep the cast lossless.
    if (v < min || v > max)
        refuser(option, QStringLiteral("la valeur doit aller de %1 à %2.").arg(min).arg(max));
    return v;
}

double part(const std::string& option, const std::string& texte) {
    double v = 0;
    const auto [fin, ec] = std::from_chars(texte.data(), texte.data() + texte.size(), v);
    if (ec != std::errc() || fin != texte.data() + texte.size() || texte.empty())
        refuser(option, QStringLiteral("« %1 » n'est pas un nombre (0.25 pour un quart).").arg(json::qstring(texte)));
    // Written as a negation because from_chars reads "nan" as a number: NaN fails both comparisons
    // and is refused here, where a test for v < 0 or v > 1 would let it in.
    if (!(v >= 0.0 && v <= 1.0))
        refuser(option, QStringLiteral("la part doit aller de 0 à 1."));
    return v;
}

} // namespace

namespace options {

Options lire(const std::vector<std::string>& arguments) {
    Options o;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Steps `i` onto the value, so the loop does not read it again as an option. The next
        // argument is taken whatever it looks like: "--base --port" gives a base named "--port".
        // `a` stays bound to the option itself, which is why the refusals still name it.
        const auto valeur = [&]() -> std::string {
            if (i + 1 >= arguments.size())
                refuser(a, QStringLiteral("une valeur est attendue après l'option."));
            return arguments[++i];
        };
        if (a == "--aide" || a == "-h" || a == "--help") {
            o.aide = true;
        } else if (a == "--port") {
            o.port = static_cast<int>(entier(a, valeur(), 0, 65535));
        } else if (a == "--base") {
            o.base = valeur();
            if (o.base.empty())
                refuser(a, QStringLiteral("le chemin de la base est vide."));
        } else if (a == "--identifiant") {
            o.identifiant = valeur();
            if (o.identifiant.empty())
                refuser(a, QStringLiteral("l'identifiant est vide."));
        } else if (a == "--mot-de-passe") {
            o.mot_de_passe = valeur();
            if (o.mot_de_passe.empty())
                refuser(a, QStringLiteral("le mot de passe est vide."));
        } else if (a == "--identifiant-enseignant") {
            o.identifiant_enseignant = valeur();
            if (o.identifiant_enseignant.empty())
                refuser(a, QStringLiteral("l'identifiant est vide."));
        } else if (a == "--mot-de-passe-enseignant") {
            o.mot_de_passe_enseignant = valeur();
            if (o.mot_de_passe_enseignant.empty())
                refuser(a, QStringLiteral("le mot de passe est vide."));
        } else if (a == "--eleves") {
            o.eleves = static_cast<int>(entier(a, valeur(), 0, 1000000));
        } else if (a == "--latence") {
            o.pannes.latence_ms = static_cast<int>(entier(a, valeur(), 0, 600000));
        } else if (a == "--panne-5xx") {
            o.pannes.panne_5xx = part(a, valeur());
        } else if (a == "--coupure") {
            o.pannes.coupure = part(a, valeur());
        } else if (a == "--coupure-flux") {
            // Zero is accepted and means that the stream is never cut, as the help says.
            o.pannes.coupure_flux_lignes = static_cast<int>(entier(a, valeur(), 0, 100000000));
        } else if (a == "--lot-instantane") {
            o.lot_instantane = static_cast<int>(entier(a, valeur(), 1, 10000));
        } else if (a == "--graine") {
            // The lower bound of 0 is what allows the cast to an unsigned type.
            o.graine = static_cast<std::uint64_t>(entier(a, valeur(), 0, 9007199254740991LL));
        } else if (a == "--duree-jeton") {
            // The ceiling is 31 days, that is 2678400 seconds.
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
        } else {
            throw Erreur(
                QStringLiteral("Option inconnue : %1 (mirevo-instance --aide les liste).").arg(json::qstring(a)));
        }
    }
    // Compared once the loop is over, so the order of the two options does not matter and a
    // default left in place counts as much as a value given.
    if (!o.aide && o.identifiant_enseignant == o.identifiant)
        refuser("--identifiant-enseignant", QStringLiteral("l'enseignant de démonstration a besoin d'un identifiant à lui."));
    if (!o.aide && o.base.empty())
        throw Erreur(QStringLiteral("Précisez la base de données avec --base FICHIER (un fichier neuf est rempli "
                                    "d'une école de démonstration)."));
    return o;
}

// The account names and passwords come from macros, which must expand to string literals to be
// joined with the text around them. The other defaults in parentheses are typed by hand: changing
// one in `Options` means changing it here too.
std::string aide() {
    return "mirevo-instance : l'instance de démonstration (le serveur d'une école), sur 127.0.0.1 seulement.\n"
           "\n"
           "  --port P              port d'écoute (8765 ; 0 : un port libre, annoncé au démarrage)\n"
           "  --base FICHIER        base SQLite de l'instance ; un fichier neuf est rempli de l'école de démo\n"
           "  --identifiant ID      identifiant du compte de démonstration (" MIREVO_DEMO_IDENTIFIANT ")\n"
           "  --mot-de-passe MDP    mot de passe du compte de démonstration (" MIREVO_DEMO_MOT_DE_PASSE ")\n"
           "  --identifiant-enseignant ID  identifiant de l'enseignant de démonstration ("
           MIREVO_DEMO_ENSEIGNANT_IDENTIFIANT ")\n"
           "  --mot-de-passe-enseignant MDP  son mot de passe (" MIREVO_DEMO_ENSEIGNANT_MOT_DE_PASSE ")\n"
           "  --eleves N            à la création de la base : une grande école de N élèves\n"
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
           "  --pilotage            ouvre les adresses de pilotage des tests sous /pilotage/\n"
           "  --aide                cette aide\n";
}

} // namespace options

} // namespace instance
