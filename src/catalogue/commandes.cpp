/*
 * Turns a snapshot of the workspace into a flat list of palette commands, then searches it,
 * filters it by kind or draws proposals from it; a separate table leads from a figure's label to a
 * screen. The order in which `construire` appends is the order the person reads, and `filtrer`
 * keeps it among equal ranks. `suggestions` looks stored identifiers up in the list it is given,
 * so a command that `construire` left out for lack of a condition is not proposed either.
 * Identifiers are therefore the link between the list, the use counts and the recent screens, and
 * changing one cuts it off from its past counts.
 */
#include "catalogue/commandes.h"
#include "socle/litteral.h"

#include "socle/raccourcis.h"
#include "socle/texte.h"
#include "socle/valeurs.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace commandes {

// Rows are tried from top to bottom, so their order settles labels that hold two fragments:
// "Élèves absents" meets `absen` before `eleve` and leads to the absences. Fragments must be
// written already folded, without accents or capitals, because they are compared with folded text.
const std::vector<std::pair<QString, QStringList>> SOURCES_DES_CHIFFRES = {
    {QStringLiteral("impaye"), {QStringLiteral("impayes")}},
    {QStringLiteral("recouvr"), {QStringLiteral("impayes")}},
    {QStringLiteral("retard"), {QStringLiteral("impayes")}},
    {QStringLiteral("encaiss"), {QStringLiteral("r:encaissements"), QStringLiteral("encaissements")}},
    {QStringLiteral("recette"), {QStringLiteral("r:encaissements"), QStringLiteral("encaissements")}},
    {QStringLiteral("verse"), {QStringLiteral("r:encaissements"), QStringLiteral("encaissements")}},
    {QStringLiteral("depense"), {QStringLiteral("r:pieces-comptables"), QStringLiteral("pieces")}},
    {QStringLiteral("paie"), {QStringLiteral("r:fiches-paie"), QStringLiteral("paie")}},
    {QStringLiteral("salai"), {QStringLiteral("r:fiches-paie"), QStringLiteral("paie")}},
    {QStringLiteral("absen"), {QStringLiteral("r:absences"), QStringLiteral("absences")}},
    {QStringLiteral("seance"), {QStringLiteral("r:seances"), QStringLiteral("seances")}},
    {QStringLiteral("eleve"), {QStringLiteral("r:eleves"), QStringLiteral("eleves")}},
    {QStringLiteral("inscri"), {QStringLiteral("r:inscriptions")}},
    {QStringLiteral("effectif"), {QStringLiteral("r:eleves"), QStringLiteral("eleves")}},
    {QStringLiteral("classe"), {QStringLiteral("r:classes"), QStringLiteral("classes")}},
    {QStringLiteral("enseignant"), {QStringLiteral("r:enseignants"), QStringLiteral("enseignants")}},
    {QStringLiteral("personnel"), {QStringLiteral("r:personnel")}},
    {QStringLiteral("parent"), {QStringLiteral("r:parents"), QStringLiteral("parents")}},
    {QStringLiteral("famille"), {QStringLiteral("r:parents"), QStringLiteral("parents")}},
    {QStringLiteral("notification"), {QStringLiteral("notifications")}},
    {QStringLiteral("ecole"), {QStringLiteral("r:ecoles"), QStringLiteral("ecoles")}},
};

// A fragment found in the label does not end the search by itself; one of its codes must also be
// openable. With only `eleves` openable, "Élèves absents" matches `absen`, finds neither of its
// codes, goes on to `eleve`, passes over `r:eleves` and returns `eleves`.
QString source_du_chiffre(const QString& libelle, const QStringList& ouvrables) {
    const QString plie = texte::plat(libelle);
    const QSet<QString> ouverts(ouvrables.begin(), ouvrables.end());
    for (const auto& [racine, codes] : SOURCES_DES_CHIFFRES) {
        if (!plie.contains(racine)) continue;
        for (const QString& code : codes) {
            if (ouverts.contains(code)) return code;
        }
    }
    return QString();
}

namespace {

using litteral::u;

// The rank of one command for already folded words, smaller is better; none when a word is
// missing. 0: the label begins with the first word; 1: every word begins a word of the label;
// 2: every word is inside the label; 3: some word is only among the search words or the kind.
std::optional<int> rang(const Commande& commande, const QStringList& mots) {
    const QString libelle = texte::plat(commande.libelle);
    // The spaces between the three texts keep a typed word from matching across the end of one and
    // the start of the next.
    const QString cherche =
        libelle + QLatin1Char(' ') + texte::plat(commande.mots) + QLatin1Char(' ') + texte::plat(commande.genre);
    for (const QString& m : mots)
        if (!cherche.contains(m)) return std::nullopt;
    const QStringList debuts = valeurs::mots(libelle);
    // All words are known to be somewhere by now, so one missing from the label can only come from
    // the search words or the kind.
    for (const QString& m : mots)
        if (!libelle.contains(m)) return 3;
    // Needs at least one word in `mots`, which `filtrer` ensures. For the label "Nouveau —
    // Classes", "nouv" ranks 0, "cla" 1, "lasse" 2 and "creer" 3. The first typed word alone
    // decides rank 0, so "nouv lasse" ranks 0 as well.
    if (!debuts.isEmpty() && debuts.first().startsWith(mots.first())) return 0;
    for (const QString& m : mots) {
        const bool en_tete =
            std::any_of(debuts.cbegin(), debuts.cend(), [&](const QString& d) { return d.startsWith(m); });
        if (!en_tete) return 2;
    }
    return 1;
}

// Kind and search words come in as literals; a search text known only at run time has to be set on
// the command afterwards, as `construire` does with the rail group.
Commande commande(QString id, QString libelle, const char* genre, const char* mots = "", QString raccourci = {},
                  QString detail = {}) {
    return {.id = std::move(id),
            .libelle = std::move(libelle),
            .genre = u(genre),
            .mots = u(mots),
            .raccourci = std::move(raccourci),
            .detail = std::move(detail)};
}

}  // namespace

// A prefix must stay one character long: `analyser` compares its first character and cuts exactly
// one from the term.
const Paires& PREFIXES() {
    static const Paires p = {{QStringLiteral(">"), QStringLiteral("commandes")},
                             {QStringLiteral("@"), QStringLiteral("ecoles")},
                             {QStringLiteral("#"), QStringLiteral("classes")}};
    return p;
}

// No command is called plain `nouveau`; `suggestions` completes it with the open screen's code,
// and without an open screen the lookup fails and the word is passed over.
const QStringList& FREQUENTES_PAR_DEFAUT() {
    static const QStringList l = {QStringLiteral("synchroniser"), QStringLiteral("actualiser"),
                                  QStringLiteral("nouveau"), QStringLiteral("exporter"), QStringLiteral("aide")};
    return l;
}

// Blanks before the prefix are ignored: "  #6e" gives (`classes`, "6e"). A prefix further on is
// ordinary text, so "6e #" keeps the empty mode and is searched whole.
std::pair<QString, QString> analyser(const QString& terme) {
    qsizetype i = 0;
    while (i < terme.size() && valeurs::blanc(terme[i].unicode())) ++i;
    if (i < terme.size()) {
        for (const auto& [prefixe, mode] : PREFIXES())
            if (terme[i] == prefixe[0]) return {mode, valeurs::sans_blancs(terme.mid(i + 1))};
    }
    return {QString(), valeurs::sans_blancs(terme)};
}

QList<Commande> filtrer(const QList<Commande>& commandes, const QString& terme) {
    const QStringList mots = valeurs::mots(texte::plat(terme));
    if (mots.isEmpty()) return commandes;
    // Holds pointers into the caller's list so that sorting moves no command; they stay valid
    // because that list is not touched before the copies are made.
    std::vector<std::pair<int, const Commande*>> classees;
    for (const Commande& c : commandes)
        if (const auto r = rang(c, mots)) classees.emplace_back(*r, &c);
    // The sort must be stable, since equal ranks are promised in the order given.
    std::stable_sort(classees.begin(), classees.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<Commande> resultat;
    resultat.reserve(static_cast<qsizetype>(classees.size()));
    for (const auto& [r, c] : classees) resultat.append(*c);
    return resultat;
}

QList<Commande> construire(const Contexte& c) {
    using raccourcis::touche;
    QList<Commande> l;
    bool appel = false;
    for (const Ecran& e : c.entrees) {
        const QString cle = e.code == QStringLiteral("profil") ? touche(QStringLiteral("profil")) : QString();
        l << commande(QStringLiteral("aller:") + e.code, QStringLiteral("Aller à ") + e.libelle, "Aller à", "", cle,
                      e.groupe);
        // The group is shown through `detail`, which `rang` does not read; repeating it in the
        // search words is what lets a screen be found by its group's name.
        l.last().mots = e.groupe;
        appel = appel || e.code == QStringLiteral("appel");
    }
    // Shares its identifier with the navigation row added by the loop. `suggestions` keeps the
    // last command of an identifier, so a recent roll call is shown under this wording.
    if (appel) l << commande(QStringLiteral("aller:appel"), u("Faire l'appel du jour"), "Geste", "absences presences");
    for (const auto& [code, titre] : c.creables) {
        // The key is shown on the creation row of the open list alone, because the same key would
        // create something else on another screen.
        const QString cle =
            !c.code_courant.isEmpty() && code == c.code_courant ? touche(QStringLiteral("nouveau")) : QString();
        l << commande(QStringLiteral("nouveau:") + code, QStringLiteral("Nouveau — ") + titre, "Créer",
                      "creer ajouter saisir", cle);
    }
    for (const auto& [id, libelle] : c.gestes) l << commande(id, libelle, "Geste");
    if (c.synchronisable)
        l << commande(u("synchroniser"), u("Synchroniser maintenant"), "Poste", "envoyer tirer reseau file",
                      touche(u("synchroniser")));
    if (c.refusees > 0)
        l << commande(u("refus"), u("Voir les écritures refusées"), "Poste",
                      "refus refusees envois raison saisie file");
    l << commande(u("actualiser"), u("Actualiser l'écran"), "Écran", "recharger relire", touche(u("actualiser")));
    l << commande(u("exporter"), u("Exporter le tableau"), "Écran", "csv pdf tableur", touche(u("exporter")));
    l << commande(u("chercher"), u("Chercher dans l'écran"), "Écran", "filtrer", touche(u("chercher")));
    l << commande(u("precedent"), u("Revenir à l'écran précédent"), "Aller à", "retour", touche(u("precedent")));
    l << commande(u("aide"), u("Aide : les raccourcis clavier"), "Aide", "clavier touches souris clic droit",
                  touche(u("aide")));
    // The label names the state the command leads to, while the identifier stays the same, so uses
    // in both directions add up under one count.
    l << commande(u("mode"), c.sombre ? u("Passer en mode clair") : u("Passer en mode sombre"), "Affichage",
                  "theme couleurs nuit jour", touche(u("mode")));
    l << commande(u("repli"), c.replie ? u("Déplier le volet") : u("Replier le volet"), "Affichage", "menu colonne",
                  touche(u("repli")));
    l << commande(u("verrouiller"), u("Verrouiller le poste"), "Poste", "code pause", touche(u("verrouiller")));
    l << commande(u("deconnexion"), u("Se déconnecter"), "Poste", "quitter sortir compte");
    if (c.choix_ecole) {
        // The bare `ecole:` carries an empty school id, which stands for the whole scope.
        l << commande(u("ecole:"), u("Changer d'école : tout mon périmètre"), "École", "toutes ecoles perimetre");
        for (const auto& [id, nom] : c.ecoles)
            l << commande(QStringLiteral("ecole:") + id, u("Changer d'école : ") + nom, "École");
    }
    for (const auto& [libelle, lecture] : c.annees)
        l << commande(QStringLiteral("annee:") + libelle, u("Changer d'année : ") + lecture, "Année",
                      "annee scolaire archive passee");
    return l;
}

// `aller:notes` and `synchroniser` come back unchanged, while `ecole:12` becomes `ecole` and
// `annee:2024` becomes `annee`, so changes of school or year share one count whatever their
// target.
QString cle_d_usage(const QString& commande) {
    const qsizetype deux_points = commande.indexOf(QLatin1Char(':'));
    if (deux_points < 0) return commande;
    const QString avant = commande.left(deux_points);
    if (avant == QStringLiteral("aller") || avant == QStringLiteral("nouveau") || avant == QStringLiteral("geste"))
        return commande;
    return avant;
}

// Recent screens are filled first, then frequent commands from the positive counts in falling
// order, completed by the defaults. `montres` is shared by both loops and removes repeats within a
// list as well as between the two.
std::pair<QList<Commande>, QList<Commande>> suggestions(const QList<Commande>& commandes, const QStringList& recents,
                                                        const Usages& usages, const QString& code_courant, int nombre) {
    // When several commands share an identifier, the last one stands for it.
    QHash<QString, const Commande*> par_id;
    for (const Commande& c : commandes) par_id.insert(c.id, &c);

    QList<Commande> recentes;
    QSet<QString> montres;
    for (const QString& code : recents) {
        if (recentes.size() >= nombre) break;
        if (code == code_courant) continue;
        const auto i = par_id.constFind(QStringLiteral("aller:") + code);
        if (i == par_id.cend() || montres.contains((*i)->id)) continue;
        recentes.append(**i);
        montres.insert((*i)->id);
    }

    std::vector<std::pair<QString, int>> comptes;
    // Screens are left to the recent list, so their counts do not compete here.
    for (const auto& [id, n] : usages)
        if (n > 0 && !id.startsWith(QStringLiteral("aller:"))) comptes.emplace_back(id, n);
    // Stability makes equal counts keep the order of first use.
    std::stable_sort(comptes.begin(), comptes.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList candidats;
    for (const auto& [id, n] : comptes) candidats.append(id);
    candidats += FREQUENTES_PAR_DEFAUT();

    QList<Commande> frequentes;
    // Taken by value because `nouveau` is rewritten below: with `notes` open it becomes
    // `nouveau:notes`. The rewritten form is the one looked up and remembered, so a creation
    // already proposed from its own count is not shown twice.
    for (QString id : candidats) {
        if (frequentes.size() >= nombre) break;
        if (id == QStringLiteral("nouveau") && !code_courant.isEmpty()) id = QStringLiteral("nouveau:") + code_courant;
        const auto i = par_id.constFind(id);
        // Also passes over counted words that name no single command, such as `ecole`, whose
        // listed identifiers all carry a colon.
        if (i == par_id.cend() || montres.contains(id)) continue;
        frequentes.append(**i);
        montres.insert(id);
    }
    return {recentes, frequentes};
}

// Kinds are compared exactly, accents and capitals included: "École" must be given as `construire`
// writes it.
QList<Commande> des_genres(const QList<Commande>& commandes, const QSet<QString>& genres) {
    QList<Commande> l;
    for (const Commande& c : commandes)
        if (genres.contains(c.genre)) l.append(c);
    return l;
}

}  // namespace commandes
