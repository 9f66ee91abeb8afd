// CTest label: lecture_csv
// The one table every list file ends in: the header found under a title, rows numbered as the
// spreadsheet shows them, cut or padded to the header's width, the limit, and the template's
// example row set aside only when left as written.
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_lecture.h"
#include "regles/tableur/tableur_vocabulaire.h"
#include "socle/litteral.h"

#include <gtest/gtest.h>

#include <string>

using tableur::Rangee;
using tableur::Valeur;

namespace {

using litteral::u;

Rangee r(std::initializer_list<const char*> cellules) {
    Rangee x;
    for (const char* c : cellules) x << Valeur{u(c)};
    return x;
}

std::string refus(const QList<Rangee>& lignes, const tableur::TypeImport* type = nullptr) {
    try {
        tableur::_tableau(lignes, {}, type);
        return {};
    } catch (const FichierIllisible& e) {
        return e.message().toStdString();
    }
}

QList<int> numeros(const tableur::Tableau& t) {
    QList<int> n;
    for (const auto& [numero, valeurs] : t.lignes) n << numero;
    return n;
}

}  // namespace

TEST(Tableau, entete_sous_un_titre_et_lignes_a_sa_largeur) {
    const tableur::TypeImport* eleves = &tableur::ELEVES();
    const QList<Rangee> lignes{
        r({"Liste des élèves de 6e A"}),
        r({}),
        r({"Nom", "Prénom", "Date de naissance (JJ/MM/AAAA) *", "", ""}),
        r({"Dalomé", "Nafina"}),                // short: padded
        r({"   ", "\u200b"}),                   // empty: dropped, numbering kept
        r({"Koné", "Awa", "01/02/2013", "x"}),  // long: cut to the three headers
        r({"", "", "", "seulement à droite"}),  // filled beyond the headers only: dropped
    };
    const tableur::Tableau t = tableur::_tableau(lignes, u("Feuil1"), eleves);
    EXPECT_EQ(t.entetes, (QStringList{"Nom", u("Prénom"), u("Date de naissance (JJ/MM/AAAA) *")}));
    EXPECT_EQ(numeros(t), (QList<int>{4, 6}));
    EXPECT_EQ(t.lignes[0].second.size(), 3);
    EXPECT_EQ(std::get<QString>(t.lignes[0].second[2]), QString());
    EXPECT_EQ(std::get<QString>(t.lignes[1].second[2]), u("01/02/2013"));
    EXPECT_EQ(t.feuille, u("Feuil1"));
    EXPECT_EQ(t.exemple_ignore, 0);

    // Two rows naming as many known columns: the earlier; a title of one cell is passed over
    // without a kind.
    const QList<std::pair<int, Rangee>> candidats{
        {1, r({"Titre"})}, {2, r({"Nom", "Sexe"})}, {3, r({"Prénom", "Sexe"})}};
    EXPECT_EQ(tableur::_rang_de_l_entete(candidats, eleves), 1);
    EXPECT_EQ(tableur::_rang_de_l_entete(candidats, nullptr), 1);
    EXPECT_EQ(tableur::_rang_de_l_entete({{1, r({"a"})}, {2, r({"b"})}}, nullptr), 0);
    // A header in the 16th filled row is never found.
    QList<Rangee> tard;
    for (int i = 0; i < 15; ++i) tard << r({"x"});
    tard << r({"Nom", "Prénom", "Sexe"}) << r({"A", "B", "F"});
    EXPECT_EQ(tableur::_tableau(tard, {}, eleves).entetes, QStringList{"x"});

    EXPECT_EQ(refus({r({"  "}), r({})}), "Le fichier ne contient aucune ligne remplie.");
    QList<Rangee> beaucoup{r({"Nom", "Prénom"})};
    for (int i = 0; i < tableur::LIGNES_MAX; ++i) beaucoup << r({"A", "B"});
    EXPECT_EQ(refus(beaucoup), "");
    beaucoup << r({"A", "B"});
    EXPECT_EQ(refus(beaucoup),
              "Le fichier compte 20 001 lignes : au-delà de 20 000, découpez-le en plusieurs fichiers.");
}

TEST(Tableau, ligne_d_exemple_du_modele) {
    const tableur::TypeImport& eleves = tableur::ELEVES();
    QStringList entetes;
    for (const tableur::Colonne& c : eleves.colonnes_du_modele()) entetes << c.libelle;
    Rangee entete;
    for (const QString& e : entetes) entete << Valeur{e};
    Rangee exemple;
    for (const QString& v : eleves.exemple()) exemple << Valeur{v};
    const Rangee vraie = r({"", "Koné", "Awa", "F"});

    const tableur::Tableau t = tableur::_tableau({entete, exemple, vraie}, {}, &eleves);
    EXPECT_EQ(t.exemple_ignore, 2);
    EXPECT_EQ(numeros(t), QList<int>{3});

    // One value changed: a data row.
    Rangee change = exemple;
    change[1] = Valeur{u("Traoré")};
    EXPECT_EQ(tableur::_tableau({entete, change, vraie}, {}, &eleves).exemple_ignore, 0);
    // Some cells emptied, at least three still as written (a date cell of that day too): set aside.
    Rangee vide = exemple;
    for (int i = 6; i < vide.size(); ++i) vide[i] = Valeur{QString()};
    vide[4] = Valeur{QDate(2014, 3, 12)};
    EXPECT_EQ(tableur::_tableau({entete, vide, vraie}, {}, &eleves).exemple_ignore, 2);
    // Below a first data row: a data row.
    EXPECT_EQ(tableur::_tableau({entete, vraie, exemple}, {}, &eleves).exemple_ignore, 0);
    // Fewer than three compared columns: kept.
    EXPECT_EQ(tableur::_tableau({r({"Nom", "Prénom", "Ville"}), r({"Dalomé", "Nafina", "Bamako"})}, {}, &eleves)
                  .exemple_ignore,
              0);
}
