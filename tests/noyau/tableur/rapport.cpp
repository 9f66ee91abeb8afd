// CTest label: import_bases
// The report workbook of an import: the three columns of its own, the file's columns as clean
// text, each line toned by its outcome word, the widths, and the sheet's name cut to 31.
#include "regles/importation/importation.h"
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_archives.h"
#include "regles/tableur/tableur_ecriture.h"
#include "regles/tableur/tableur_modele.h"
#include "socle/litteral.h"
#include "ui/kit/lecteur.h"

#include <gtest/gtest.h>

namespace {

using litteral::u;

QByteArray entree(const QByteArray& octets, const char* nom) { return tableur::Archive(octets).lire(u(nom)); }

tableur::LigneDuRapport ligne(int numero, const char* statut, QList<tableur::Valeur> valeurs = {u("x")}) {
    tableur::LigneDuRapport l;
    l.numero = numero;
    l.valeurs = std::move(valeurs);
    l.statut = u(statut);
    l.message = u("m");
    return l;
}

}  // namespace

TEST(Rapport, tons_largeurs_et_valeurs) {
    const QStringList entetes{u("Nom"), u("Date de naissance ab"), u("Abc")};
    const QList<tableur::LigneDuRapport> lignes{
        ligne(2, "Créé"),
        ligne(3, "Créée"),
        ligne(4, "Mis à jour"),
        ligne(5, "Mise à jour"),
        ligne(6, "Doublon"),
        ligne(7, "Ignoré"),
        ligne(8, "Ignorée"),
        ligne(9, "Erreur"),
        ligne(10, "À envoyer"),
        ligne(11, "À renvoyer"),
        ligne(12, "créé"),
        ligne(13, "Créé", {12.0, QDate(2014, 3, 12), true, std::monostate{}, u("  a\u00a0 b ")})};
    const tableur::FeuilleEcrite f = tableur::feuille_du_rapport(entetes, lignes);
    EXPECT_EQ(f.nom, u("Rapport"));
    EXPECT_TRUE(f.entete);
    EXPECT_EQ(f.lignes[0], (QList<tableur::Valeur>{u("Ligne"), u("Statut"), u("Message"), u("Nom"),
                                                   u("Date de naissance ab"), u("Abc")}));
    EXPECT_EQ(f.largeurs, (QList<std::optional<double>>{8.0, 14.0, 60.0, 12.0, 24.0, 12.0}));
    EXPECT_EQ(f.colonnes_texte, (QSet<int>{3, 4, 5}));
    // « À envoyer », « À renvoyer » and any other word stay plain.
    EXPECT_EQ(f.styles, (QMap<int, QString>{{1, u("ok")},
                                            {2, u("ok")},
                                            {3, u("ok")},
                                            {4, u("ok")},
                                            {5, u("alerte")},
                                            {6, u("alerte")},
                                            {7, u("alerte")},
                                            {8, u("erreur")},
                                            {12, u("ok")}}));
    // The values as clean text, beyond the headers too.
    EXPECT_EQ(f.lignes[12], (QList<tableur::Valeur>{13LL, u("Créé"), u("m"), u("12"), u("12/03/2014"), u("oui"),
                                                    QString(), u("a b")}));

    // In the workbook: the line number a number, each line's cells in its tone.
    const QList<lecteur::Cellule> cellules =
        lecteur::cellules(entree(tableur::rapport_xlsx(entetes, lignes), "xl/worksheets/sheet1.xml"));
    QMap<QString, lecteur::Cellule> par_reference;
    for (const lecteur::Cellule& c : cellules) par_reference.insert(c.reference, c);
    EXPECT_EQ(par_reference[u("A2")].type, u("n"));
    EXPECT_EQ(par_reference[u("A2")].texte, u("2"));
    const int ok = tableur::indice_de_style(u("ok"));
    const int alerte = tableur::indice_de_style(u("alerte"));
    const int erreur = tableur::indice_de_style(u("erreur"));
    // The line number in the line's tone, under the numbers' format (grouped by thousands).
    EXPECT_EQ(par_reference[u("A2")].style, tableur::indice_de_montant(ok, false));
    for (const char* r : {"B2", "C2"}) EXPECT_EQ(par_reference[u(r)].style, ok) << r;
    // The file's own columns keep their text format under the line's tone.
    EXPECT_EQ(par_reference[u("D2")].style, tableur::indice_de_texte(ok));
    EXPECT_EQ(par_reference[u("D6")].style, tableur::indice_de_texte(alerte));
    EXPECT_EQ(par_reference[u("D8")].style, tableur::indice_de_texte(alerte));
    EXPECT_EQ(par_reference[u("D9")].style, tableur::indice_de_texte(erreur));
    EXPECT_EQ(par_reference[u("A10")].style, tableur::indice_de_montant(0, false));
    EXPECT_EQ(par_reference[u("D11")].style, tableur::indice_de_style(u("texte")));
    EXPECT_EQ(par_reference[u("E13")].texte, u("12/03/2014"));
    EXPECT_EQ(par_reference[u("E13")].type, u("inlineStr"));
}

TEST(Rapport, titre_et_bilan) {
    EXPECT_EQ(tableur::feuille_du_rapport({}, {}, QString(u("T")).repeated(40)).nom, QString(u("T")).repeated(31));
    const tableur::FeuilleEcrite vide = tableur::feuille_du_rapport({u("Nom")}, {});
    EXPECT_EQ(vide.lignes.size(), 1);
    EXPECT_EQ(vide.largeurs.size(), 4);

    // The balance's workbook is the report of its own headers and lines.
    importation::Bilan b;
    b.entetes = {u("Nom"), u("Prénom")};
    importation::LigneLue l;
    l.numero = 4;
    l.valeurs = {u("Traoré"), u("Awa")};
    b.noter(l, u("Erreur"), u("Nom : déjà pris."));
    const QByteArray octets = b.xlsx();
    EXPECT_EQ(entree(octets, "xl/worksheets/sheet1.xml"),
              tableur::feuille_xml(tableur::feuille_du_rapport(b.entetes, b.lignes), true).toUtf8());
    EXPECT_TRUE(QString::fromUtf8(entree(octets, "xl/workbook.xml")).contains(u("<sheet name=\"Rapport\"")));
}
