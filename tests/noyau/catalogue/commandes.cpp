// CTest label: navigation_regles
// The palette's commands: reading a term, matching and ranking, the command list in reading
// order, the suggestions before anything is typed, the commands of some kinds, and the screen
// that details a figure.
#include "catalogue/commandes.h"

#include <gtest/gtest.h>

using namespace commandes;

namespace {

QStringList ids(const QList<Commande>& l) {
    QStringList r;
    for (const Commande& c : l) r.append(c.id);
    return r;
}

QStringList libelles(const QList<Commande>& l) {
    QStringList r;
    for (const Commande& c : l) r.append(c.libelle);
    return r;
}

// A palette as the workspace would build it: two screens, the cash screen creatable.
QList<Commande> palette() {
    return construire({.entrees = {{"r:eleves", "Élèves", "Scolarité · Élèves"},
                                   {"r:encaissements", "Encaissements", "Finances · Paiements"}},
                       .creables = {{"r:encaissements", "Encaissements"}, {"r:eleves", "Élèves"}}});
}

}  // namespace

TEST(Commandes, AnalyserLeTerme) {
    struct Cas {
        QString terme, mode, reste;
    };
    const QList<Cas> cas = {
        {"", "", ""},
        {"   ", "", ""},
        {"  > eco  ", "commandes", "eco"},
        {">", "commandes", ""},
        {"@", "ecoles", ""},
        {"#6e", "classes", "6e"},
        {">>x", "commandes", ">x"},
        {"a>b", "", "a>b"},
        {QString(), "", ""},
        {"\u00a0@ Lycée ", "ecoles", "Lycée"},
    };
    for (const Cas& c : cas) EXPECT_EQ(analyser(c.terme), std::pair(c.mode, c.reste)) << c.terme.toStdString();
}

TEST(Commandes, FiltrerLeMeilleurDAbord) {
    const QList<Commande> l = palette();
    // Equal ranks keep the list order: the screen before the creation.
    EXPECT_EQ(ids(filtrer(l, "enc")).mid(0, 2), (QStringList{"aller:r:encaissements", "nouveau:r:encaissements"}));
    EXPECT_EQ(filtrer(l, "nouv enc").first().id, "nouveau:r:encaissements");
    // The order of the typed words matters only for the best rank.
    const Commande nouveau = {.id = "n", .libelle = "Nouveau — Encaissements", .genre = "Créer"};
    const Commande inverse = {.id = "i", .libelle = "Encaissements nouveaux", .genre = "Aller à"};
    EXPECT_EQ(ids(filtrer({inverse, nouveau}, "nouv enc")), (QStringList{"n", "i"}));
    EXPECT_EQ(ids(filtrer({nouveau, inverse}, "enc nouv")), (QStringList{"i", "n"}));
    // Accents and case never matter, on either side.
    EXPECT_EQ(filtrer(l, "ELEVE").first().libelle, "Aller à Élèves");
    EXPECT_EQ(filtrer(l, "élève").first().libelle, "Aller à Élèves");
    // A term no command holds; a blank term returns everything, in order.
    EXPECT_TRUE(filtrer(l, "zzz").isEmpty());
    EXPECT_EQ(filtrer(l, "  "), l);
}

TEST(Commandes, RangsDesCommandes) {
    // Each case: commands given in this order, the term, the order expected.
    const Commande verrou = {.id = "verrouiller", .libelle = "Verrouiller le poste", .genre = "Poste"};
    const Commande synchro = {
        .id = "synchroniser", .libelle = "Synchroniser maintenant", .genre = "Poste", .mots = "envoyer tirer"};
    const Commande caisse = {.id = "caisse", .libelle = "Encaissements", .genre = "Aller à"};
    const Commande en_tete = {.id = "tete", .libelle = "Caisse du jour", .genre = "Aller à"};
    const Commande creation = {
        .id = "creation", .libelle = "Nouveau — Élèves", .genre = "Créer", .mots = "creer ajouter saisir"};
    const Commande sans_libelle = {.id = "vide", .libelle = "", .genre = "Poste", .mots = "cache"};
    const Commande aller = {.id = "aller", .libelle = "Aller à Classes", .genre = "Aller à"};
    const Commande renouveler = {.id = "renouveler", .libelle = "Renouveler et ressaisir", .genre = "Geste"};
    const Commande par_les_mots = {.id = "mots", .libelle = "Retour", .genre = "Geste", .mots = "aller"};
    struct Cas {
        QList<Commande> commandes;
        QString terme;
        QStringList attendu;
    };
    const QList<Cas> cas = {
        // Found only in the kind or the search words: after every label that holds the term.
        {{synchro, verrou}, "poste", {"verrouiller", "synchroniser"}},
        // Inside the label but not at a word start (2) after the head of the label (0).
        {{caisse, verrou, en_tete}, "caisse", {"tete", "caisse"}},
        {{synchro, creation}, "envoyer", {"synchroniser"}},
        // The search words decide before the label's first word does: the creation ranks 3.
        {{creation, renouveler, aller}, "nouv saisir", {"renouveler", "creation"}},
        {{par_les_mots, aller, creation}, "aller", {"aller", "mots"}},
        {{sans_libelle, verrou}, "cache", {"vide"}},
        {{sans_libelle, verrou}, "poste", {"verrouiller", "vide"}},
        // Equal ranks are never reordered, even against the alphabet.
        {{synchro, sans_libelle}, "poste", {"synchroniser", "vide"}},
        {{sans_libelle, synchro}, "poste", {"vide", "synchroniser"}},
    };
    for (const Cas& c : cas) EXPECT_EQ(ids(filtrer(c.commandes, c.terme)), c.attendu) << c.terme.toStdString();
}

TEST(Commandes, ListeParDefaut) {
    const QList<Commande> l = construire();
    EXPECT_EQ(ids(l), (QStringList{"synchroniser", "actualiser", "exporter", "chercher", "precedent", "aide", "mode",
                                   "repli", "verrouiller", "deconnexion"}));
    EXPECT_EQ(l[0], (Commande{.id = "synchroniser",
                              .libelle = "Synchroniser maintenant",
                              .genre = "Poste",
                              .mots = "envoyer tirer reseau file",
                              .raccourci = "F9"}));
    EXPECT_EQ(l[6].libelle, "Passer en mode clair");
    EXPECT_EQ(l[6].raccourci, "Ctrl+Shift+L");
    EXPECT_EQ(l[7].libelle, "Replier le volet");
    EXPECT_EQ(l[4].genre, "Aller à");
    EXPECT_EQ(l[4].raccourci, "Alt+Left");
    EXPECT_EQ(l[9].raccourci, "");

    const QList<Commande> autre = construire({.sombre = false, .replie = true, .synchronisable = false});
    EXPECT_EQ(autre.first().id, "actualiser");
    EXPECT_EQ(libelles(autre).mid(5, 2), (QStringList{"Passer en mode sombre", "Déplier le volet"}));
}

TEST(Commandes, ListeComplete) {
    const QList<Commande> l = construire({
        .entrees = {{"accueil", "Accueil", "Tableau de bord"},
                    {"appel", "Appel du jour", "Scolarité · Absences & devoirs"},
                    {"profil", "Mon profil", "Mon espace"}},
        .creables = {{"r:eleves", "Élèves"}, {"r:classes", "Classes"}},
        .gestes = {{"geste:r:fiches-paie:0", "Générer — Fiches de paie"},
                   {"conseil:r:classes", "Conseil de classe — Classes"}},
        .ecoles = {{"e1", "Lycée A"}, {"e2", "Collège B"}},
        .code_courant = "r:classes",
        .choix_ecole = true,
        .annees = {{"2024-2025", "2024-2025 (close)"}},
    });
    EXPECT_EQ(ids(l), (QStringList{"aller:accueil",
                                   "aller:appel",
                                   "aller:profil",
                                   "aller:appel",
                                   "nouveau:r:eleves",
                                   "nouveau:r:classes",
                                   "geste:r:fiches-paie:0",
                                   "conseil:r:classes",
                                   "synchroniser",
                                   "actualiser",
                                   "exporter",
                                   "chercher",
                                   "precedent",
                                   "aide",
                                   "mode",
                                   "repli",
                                   "verrouiller",
                                   "deconnexion",
                                   "ecole:",
                                   "ecole:e1",
                                   "ecole:e2",
                                   "annee:2024-2025"}));
    EXPECT_EQ(l[0], (Commande{.id = "aller:accueil",
                              .libelle = "Aller à Accueil",
                              .genre = "Aller à",
                              .mots = "Tableau de bord",
                              .detail = "Tableau de bord"}));
    // Only the profile screen carries a key; only the open list's creation carries Ctrl+N.
    EXPECT_EQ(l[1].raccourci, "");
    EXPECT_EQ(l[2].raccourci, "Ctrl+,");
    EXPECT_EQ(
        l[3],
        (Commande{
            .id = "aller:appel", .libelle = "Faire l'appel du jour", .genre = "Geste", .mots = "absences presences"}));
    EXPECT_EQ(l[4].raccourci, "");
    EXPECT_EQ(l[5], (Commande{.id = "nouveau:r:classes",
                              .libelle = "Nouveau — Classes",
                              .genre = "Créer",
                              .mots = "creer ajouter saisir",
                              .raccourci = "Ctrl+N"}));
    EXPECT_EQ(l[7], (Commande{.id = "conseil:r:classes", .libelle = "Conseil de classe — Classes", .genre = "Geste"}));
    EXPECT_EQ(l[18], (Commande{.id = "ecole:",
                               .libelle = "Changer d'école : tout mon périmètre",
                               .genre = "École",
                               .mots = "toutes ecoles perimetre"}));
    EXPECT_EQ(l[20].libelle, "Changer d'école : Collège B");
    EXPECT_EQ(l[21], (Commande{.id = "annee:2024-2025",
                               .libelle = "Changer d'année : 2024-2025 (close)",
                               .genre = "Année",
                               .mots = "annee scolaire archive passee"}));

    // A screen is found by its group's name, after the commands whose labels hold it.
    EXPECT_EQ(ids(filtrer(l, "tableau")), (QStringList{"exporter", "aller:accueil"}));

    // No school selector: no school command; a selector without schools: the whole scope only.
    EXPECT_TRUE(des_genres(construire({.ecoles = {{"e1", "A"}}}), {"École"}).isEmpty());
    EXPECT_EQ(ids(des_genres(construire({.choix_ecole = true}), {"École"})), QStringList{"ecole:"});
    EXPECT_EQ(ids(des_genres(l, {"École"})), (QStringList{"ecole:", "ecole:e1", "ecole:e2"}));
    EXPECT_TRUE(des_genres(l, {}).isEmpty());
    EXPECT_EQ(construire({.creables = {{"r:eleves", "Élèves"}}, .code_courant = ""})[0].raccourci, "");
}

TEST(Commandes, Suggestions) {
    const QList<Commande> l = construire(
        {.entrees = {{"accueil", "Accueil", "T"}, {"r:eleves", "Élèves", "S"}, {"r:classes", "Classes", "S"}},
         .creables = {{"r:eleves", "Élèves"}}});
    // Nothing counted: the defaults, "nouveau" standing for the open list's creation.
    auto [recentes, frequentes] = suggestions(l, {"r:eleves", "accueil"}, {}, "r:eleves");
    EXPECT_EQ(ids(recentes), QStringList{"aller:accueil"});
    EXPECT_EQ(ids(frequentes), (QStringList{"synchroniser", "actualiser", "nouveau:r:eleves", "exporter", "aide"}));
    // No open screen: "nouveau" finds nothing.
    EXPECT_EQ(ids(suggestions(l, {}, {}).second), (QStringList{"synchroniser", "actualiser", "exporter", "aide"}));

    // Counts first, highest first, ties in order of first use; screens never frequent; a counted
    // default is listed once, in its counted place; strings without a command are passed over.
    const Usages usages = {{"aide", 3},         {"aller:accueil", 50}, {"repli", 3},   {"ecole", 9},
                           {"synchroniser", 4}, {"mode", 0},           {"exporter", 5}};
    const auto [r2, f2] = suggestions(l, {}, usages, "", 6);
    EXPECT_TRUE(r2.isEmpty());
    EXPECT_EQ(ids(f2), (QStringList{"exporter", "synchroniser", "aide", "repli", "actualiser"}));
    EXPECT_EQ(ids(suggestions(l, {}, usages, "", 2).second), (QStringList{"exporter", "synchroniser"}));

    // Recent screens: without the open one, codes without a command take no place, cut at `nombre`.
    const auto [r3, f3] = suggestions(l, {"r:eleves", "disparu", "r:classes", "accueil"}, {}, "r:eleves", 2);
    EXPECT_EQ(ids(r3), (QStringList{"aller:r:classes", "aller:accueil"}));
    EXPECT_EQ(f3.size(), 2);

    // Two commands with one identifier: the later one stands for it.
    QList<Commande> doubles = l;
    doubles.append({.id = "aller:accueil", .libelle = "Autre accueil", .genre = "Aller à"});
    EXPECT_EQ(suggestions(doubles, {"accueil"}, {}).first.first().libelle, "Autre accueil");
}

TEST(Commandes, CleDUsage) {
    EXPECT_EQ(cle_d_usage("aller:r:eleves"), "aller:r:eleves");
    EXPECT_EQ(cle_d_usage("nouveau:r:eleves"), "nouveau:r:eleves");
    EXPECT_EQ(cle_d_usage("geste:r:fiches-paie:0"), "geste:r:fiches-paie:0");
    EXPECT_EQ(cle_d_usage("synchroniser"), "synchroniser");
    EXPECT_EQ(cle_d_usage("ecole:"), "ecole");
    EXPECT_EQ(cle_d_usage("ecole:e1"), "ecole");
    EXPECT_EQ(cle_d_usage("annee:2024-2025"), "annee");
    EXPECT_EQ(cle_d_usage("ligne:eleves:42"), "ligne");
}

TEST(Commandes, SourceDuChiffre) {
    struct Cas {
        QString libelle;
        QStringList ouvrables;
        QString attendu;
    };
    const QList<Cas> cas = {
        {"Impayés", {"impayes"}, "impayes"},
        {"Impayés", {"eleves"}, ""},
        {"Élèves absents", {"r:absences", "absences", "r:eleves"}, "r:absences"},
        {"Élèves absents", {"absences", "r:eleves"}, "absences"},
        {"Élèves absents", {"r:eleves"}, "r:eleves"},
        {"Total encaissé", {"encaissements", "r:encaissements"}, "r:encaissements"},
        {"Total encaissé", {"encaissements"}, "encaissements"},
        {"Élèves inscrits", {"r:inscriptions"}, "r:inscriptions"},
        {"", {"impayes", "r:eleves"}, ""},
    };
    for (const Cas& c : cas) EXPECT_EQ(source_du_chiffre(c.libelle, c.ouvrables), c.attendu) << c.libelle.toStdString();
}
