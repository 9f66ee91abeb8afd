// CTest label: import_bases
// The import template of a kind, as a workbook and as CSV: the data sheet with its marks, example
// row, text columns, drop-down lists and prompts; the help sheet; the hidden lists. Read back by the
// import's own entry (`tableur::lire`) and by an independent reader of the parts, as well as from
// the sheets handed to the writer.
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_archives.h"
#include "regles/tableur/tableur_cles.h"
#include "regles/tableur/tableur_ecriture.h"
#include "regles/tableur/tableur_lecture.h"
#include "regles/tableur/tableur_modele.h"
#include "regles/tableur/tableur_valeurs.h"
#include "regles/tableur/tableur_vocabulaire.h"
#include "socle/litteral.h"
#include "ui/kit/lecteur.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

using litteral::u;

// A member of the workbook, through the workstation's own guarded archive reader.
QByteArray entree(const QByteArray& octets, const char* nom) { return tableur::Archive(octets).lire(u(nom)); }

QStringList numerotes(const char* prefixe, int n) {
    QStringList sortie;
    for (int i = 1; i <= n; ++i) sortie << u(prefixe) + QString::number(i);
    return sortie;
}

tableur::Colonne colonne(const char* cle, const char* libelle, const char* nature, const char* liste = "",
                         const char* aide = "") {
    tableur::Colonne c;
    c.cle = u(cle);
    c.libelle = u(libelle);
    c.nature = u(nature);
    c.liste = u(liste);
    c.aide = u(aide);
    return c;
}

// A kind made to show every case: a required class column over a list of 25, a list of 12, a
// choice of options whose codes are not their labels, a several-values column over a known list,
// a list not given, a list given empty, a bare column, and a second column over the 25 classes.
tableur::TypeImport essai() {
    tableur::TypeImport t;
    t.code = u("essai");
    t.titre = u("Essai");
    t.description = u("Une liste d'essai.");
    t.feuille = u("ESSAI");
    tableur::Colonne classe = colonne("classe", "Classe", "classe", "classes", "La classe de l'élève.");
    classe.requise = true;
    classe.exemple = u("6e A");
    tableur::Colonne lien = colonne("lien", "Lien", "choix", "", "Qui il est.");
    lien.options = tableur::LIENS();
    tableur::Colonne cachee = colonne("cachee", "Cachée", "texte");
    cachee.au_modele = false;
    t.colonnes = {classe,
                  colonne("douze", "Douze", "entier", "douze"),
                  lien,
                  colonne("matieres", "Matières", "liste", "matieres", "Séparées par des virgules."),
                  cachee,
                  colonne("absente", "Absente", "date", "inconnue"),
                  colonne("vide", "Un libellé de 17c", "texte", "vide"),
                  colonne("rien", "Rien", "texte"),
                  colonne("encore", "Encore", "classe", "classes")};
    return t;
}

const tableur::Listes LISTES{{u("classes"), numerotes("C", 25)},
                             {u("douze"), numerotes("D", 12)},
                             {u("matieres"), {u("Maths")}},
                             {u("vide"), {}}};

QList<tableur::Valeur> textes(const QStringList& t) {
    QList<tableur::Valeur> sortie;
    for (const QString& x : t) sortie << x;
    return sortie;
}

QString texte_de(const tableur::FeuilleEcrite& f, int ligne, int colonne) {
    if (ligne >= f.lignes.size() || colonne >= f.lignes[ligne].size()) return {};
    return tableur::texte(f.lignes[ligne][colonne]);
}

}  // namespace

TEST(Modele, feuille_de_donnees) {
    const QList<tableur::FeuilleEcrite> feuilles = tableur::feuilles_du_modele(essai(), LISTES);
    ASSERT_EQ(feuilles.size(), 3);
    const tableur::FeuilleEcrite& d = feuilles[0];
    EXPECT_EQ(d.nom, u("ESSAI"));
    EXPECT_TRUE(d.entete);
    EXPECT_FALSE(d.cachee);
    ASSERT_EQ(d.lignes.size(), 2);
    // The required column marked, the column left out of the template absent, the grey example row.
    EXPECT_EQ(d.lignes[0], textes({u("Classe *"), u("Douze"), u("Lien"), u("Matières"), u("Absente"),
                                   u("Un libellé de 17c"), u("Rien"), u("Encore")}));
    EXPECT_EQ(d.lignes[1], textes({u("6e A"), "", "", "", "", "", "", ""}));
    EXPECT_EQ(d.styles, (QMap<int, QString>{{1, u("exemple")}}));
    EXPECT_EQ(d.largeurs, (QList<std::optional<double>>{14.0, 14.0, 14.0, 14.0, 14.0, 23.0, 14.0, 14.0}));
    // Classes, several values, text and the second class column are text; the number, the choice
    // and the date are not.
    EXPECT_EQ(d.colonnes_texte, (QSet<int>{0, 3, 5, 6, 7}));

    // One copy of a list per column; the options by their labels; no list for a several-values
    // column, a list not given or a list given empty.
    ASSERT_EQ(d.listes.size(), 4);
    EXPECT_EQ(d.listes[0],
              std::make_tuple(0, u("Listes!$A$2:$A$26"),
                              u("Valeur hors de la liste. Attendu : ") + numerotes("C", 12).join(u(", ")) + u("…")));
    EXPECT_EQ(d.listes[1],
              std::make_tuple(1, u("Listes!$B$2:$B$13"),
                              u("Valeur hors de la liste. Attendu : ") + numerotes("D", 12).join(u(", "))));
    EXPECT_EQ(d.listes[2], std::make_tuple(2, u("Listes!$C$2:$C$5"),
                                           u("Valeur hors de la liste. Attendu : Père, Mère, Tuteur, Autre")));
    EXPECT_EQ(std::get<1>(d.listes[3]), u("Listes!$D$2:$D$26"));
    EXPECT_EQ(std::get<0>(d.listes[3]), 7);

    // Prompts: the help, else the format word.
    EXPECT_EQ(d.bulles, (QList<std::tuple<int, QString, QString>>{{0, u("Classe"), u("La classe de l'élève.")},
                                                                  {1, u("Douze"), u("Nombre entier")},
                                                                  {2, u("Lien"), u("Qui il est.")},
                                                                  {3, u("Matières"), u("Séparées par des virgules.")},
                                                                  {4, u("Absente"), u("Date")},
                                                                  {5, u("Un libellé de 17c"), u("Texte")},
                                                                  {6, u("Rien"), u("Texte")},
                                                                  {7, u("Encore"), u("Nom de classe")}}));

    // The hidden lists, each headed with its number, the shorter ones padded.
    const tableur::FeuilleEcrite& l = feuilles[2];
    EXPECT_EQ(l.nom, u("Listes"));
    EXPECT_TRUE(l.cachee);
    ASSERT_EQ(l.lignes.size(), 26);
    EXPECT_EQ(l.lignes[0], textes({u("Liste 1"), u("Liste 2"), u("Liste 3"), u("Liste 4")}));
    EXPECT_EQ(l.lignes[1], textes({u("C1"), u("D1"), u("Père"), u("C1")}));
    EXPECT_EQ(l.lignes[25], textes({u("C25"), "", "", u("C25")}));
}

TEST(Modele, feuille_d_aide) {
    tableur::TypeImport t = essai();
    const tableur::FeuilleEcrite sans_consigne = tableur::feuilles_du_modele(t, LISTES)[1];
    EXPECT_EQ(sans_consigne.nom, u("Aide"));
    EXPECT_FALSE(sans_consigne.entete);
    EXPECT_TRUE(sans_consigne.retour_a_la_ligne);
    EXPECT_EQ(sans_consigne.largeurs, (QList<std::optional<double>>{26.0, 14.0, 22.0, 70.0, 22.0}));
    EXPECT_EQ(texte_de(sans_consigne, 0, 0), u("Importer : Essai"));
    EXPECT_EQ(texte_de(sans_consigne, 1, 0), u("Une liste d'essai."));
    // Without instructions the two empty rows touch and the table header is the fifth row.
    EXPECT_TRUE(sans_consigne.lignes[2].isEmpty());
    EXPECT_TRUE(sans_consigne.lignes[3].isEmpty());
    EXPECT_EQ(sans_consigne.styles, (QMap<int, QString>{{0, u("titre")}, {4, u("entete")}}));

    t.consignes = {u("Une ligne par élève."), u("Gardez l'en-tête.")};
    t.colonnes[0].options.clear();
    tableur::Listes seize = LISTES;
    seize[0].second = numerotes("C", 16);
    const tableur::FeuilleEcrite a = tableur::feuilles_du_modele(t, seize, u("Lycée Ba"))[1];
    EXPECT_EQ(texte_de(a, 0, 0), u("Importer : Essai — Lycée Ba"));
    EXPECT_EQ(texte_de(a, 3, 0), u("• Une ligne par élève."));
    EXPECT_EQ(texte_de(a, 4, 0), u("• Gardez l'en-tête."));
    EXPECT_EQ(a.styles, (QMap<int, QString>{{0, u("titre")}, {6, u("entete")}}));
    EXPECT_EQ(a.lignes[6], textes({u("Colonne"), u("Obligatoire"), u("Format"), u("Ce qu'on y met"), u("Exemple")}));
    EXPECT_EQ(
        a.lignes[7],
        textes({u("Classe"), u("oui"), u("Nom de classe"),
                u("La classe de l'élève. Dans Mirevo : ") + numerotes("C", 15).join(u(", ")) + u("…."), u("6e A")}));
    EXPECT_EQ(texte_de(a, 8, 3), u("Dans Mirevo : ") + numerotes("D", 12).join(u(", ")) + u("."));
    EXPECT_EQ(texte_de(a, 9, 3), u("Qui il est. Valeurs : Père, Mère, Tuteur, Autre."));
    EXPECT_EQ(texte_de(a, 10, 3), u("Séparées par des virgules."));  // several values: no known list
    EXPECT_EQ(texte_de(a, 11, 3), QString());                        // a list not given
    EXPECT_EQ(texte_de(a, 12, 3), QString());                        // a list given empty
    EXPECT_EQ(texte_de(a, 13, 1), u("non"));
    EXPECT_EQ(texte_de(a, 13, 2), u("Texte"));

    // Without lists: only the options offer a list, and no help names the school's values.
    const QList<tableur::FeuilleEcrite> sans_listes = tableur::feuilles_du_modele(t);
    ASSERT_EQ(sans_listes.size(), 3);
    ASSERT_EQ(sans_listes[0].listes.size(), 1);
    EXPECT_EQ(std::get<0>(sans_listes[0].listes[0]), 2);
    for (const auto& r : sans_listes[1].lignes) {
        for (const auto& v : r) EXPECT_FALSE(tableur::texte(v).contains(u("Dans Mirevo")));
    }
    t.colonnes.removeAt(2);
    EXPECT_EQ(tableur::feuilles_du_modele(t).size(), 2);

    // A nature the template has no word for: « Texte » in the help, no prompt.
    t.colonnes = {colonne("code", "Code", "inconnue")};
    const QList<tableur::FeuilleEcrite> inconnue = tableur::feuilles_du_modele(t);
    EXPECT_TRUE(inconnue[0].bulles.isEmpty());
    EXPECT_EQ(texte_de(inconnue[1], 7, 2), u("Texte"));
}

TEST(Modele, classeur_relu) {
    const tableur::TypeImport& eleves = tableur::ELEVES();
    const QByteArray octets =
        tableur::modele_xlsx(eleves, {{u("classes"), {u("6e A"), u("5e B")}}, {u("annees"), {u("2024-2025")}}});
    const QString classeur = QString::fromUtf8(entree(octets, "xl/workbook.xml"));
    EXPECT_TRUE(classeur.contains(u("<sheet name=\"") + eleves.feuille + u("\" sheetId=\"1\" r:id=\"rId1\"/>")));
    EXPECT_TRUE(classeur.contains(u("<sheet name=\"Aide\" sheetId=\"2\" r:id=\"rId2\"/>")));
    EXPECT_TRUE(classeur.contains(u("<sheet name=\"Listes\" sheetId=\"3\" r:id=\"rId3\" state=\"hidden\"/>")));

    const QByteArray donnees = entree(octets, "xl/worksheets/sheet1.xml");
    const QList<lecteur::Cellule> cellules = lecteur::cellules(donnees);
    // Header then the example row, every example cell in the grey style.
    QList<QList<tableur::Valeur>> lignes(2);
    for (const lecteur::Cellule& c : cellules) {
        const int rang = c.reference.mid(c.reference.indexOf(QRegularExpression(u("[0-9]")))).toInt() - 1;
        ASSERT_LT(rang, 2) << c.reference.toStdString();
        lignes[rang] << c.texte;
        if (rang == 1) {
            EXPECT_EQ(c.style, tableur::indice_de_style(u("exemple"))) << c.reference.toStdString();
        }
    }
    EXPECT_EQ(tableur::texte(lignes[0][1]), u("Nom *"));
    EXPECT_EQ(tableur::texte(lignes[0][0]), u("Matricule"));
    EXPECT_EQ(tableur::texte(lignes[1][11]), u("+223 70 12 34 56"));
    // The text columns formatted as text, the lists pointing at the hidden sheet.
    EXPECT_TRUE(QString::fromUtf8(donnees).contains(
        u("<col min=\"12\" max=\"12\" width=\"25.0\" customWidth=\"1\" style=\"3\"/>")));
    EXPECT_TRUE(QString::fromUtf8(donnees).contains(u("<formula1>Listes!$A$2:$A$3</formula1>")));
    EXPECT_TRUE(QString::fromUtf8(donnees).contains(u("<formula1>Listes!$B$2:$B$3</formula1>")));
    const QList<lecteur::Cellule> aide = lecteur::cellules(entree(octets, "xl/worksheets/sheet2.xml"));
    ASSERT_FALSE(aide.isEmpty());
    EXPECT_EQ(aide[0].texte, u("Importer : Élèves"));
    const QList<lecteur::Cellule> listes = lecteur::cellules(entree(octets, "xl/worksheets/sheet3.xml"));
    ASSERT_GE(listes.size(), 4);
    EXPECT_EQ(listes[0].texte, u("Liste 1"));
}

TEST(Modele, classeur_relu_par_la_lecture_des_listes) {
    // The template read back by the import's own entry: the data sheet (not the help, not the
    // hidden lists), the required headers marked, the grey example row recognised and set aside.
    const tableur::TypeImport& eleves = tableur::ELEVES();
    const tableur::Listes listes{{u("classes"), {u("6e A"), u("5e B")}}};
    const tableur::Tableau vide = tableur::lire(u("modele.xlsx"), tableur::modele_xlsx(eleves, listes), &eleves);
    EXPECT_EQ(vide.feuille, eleves.feuille);
    QStringList attendues;
    for (const tableur::Colonne& c : eleves.colonnes_du_modele())
        attendues << c.libelle + (c.requise ? u(" *") : u(""));
    EXPECT_EQ(vide.entetes, attendues);
    EXPECT_TRUE(vide.entetes.contains(u("Nom *")));
    EXPECT_EQ(vide.exemple_ignore, 2);
    EXPECT_TRUE(vide.lignes.isEmpty());
    // Without a kind nothing is set aside: the example row reads back as the texts it shows, the
    // telephone of a text column as written.
    const tableur::Tableau sans_type = tableur::lire(u("modele.xlsx"), tableur::modele_xlsx(eleves, listes));
    ASSERT_EQ(sans_type.lignes.size(), 1);
    EXPECT_EQ(sans_type.lignes[0].second.size(), eleves.exemple().size());
    for (qsizetype i = 0; i < eleves.exemple().size(); ++i) {
        const tableur::Valeur& v = sans_type.lignes[0].second[i];
        if (!eleves.exemple()[i].isEmpty()) {
            EXPECT_TRUE(std::holds_alternative<QString>(v)) << i;
        }
        EXPECT_EQ(tableur::texte(v), eleves.exemple()[i]) << i;
    }

    // Filled in by the school, with its help and lists sheets put first: the data sheet is still
    // the one read, the example row set aside, the school's row kept under its number.
    QList<tableur::FeuilleEcrite> feuilles = tableur::feuilles_du_modele(eleves, listes);
    ASSERT_EQ(feuilles.size(), 3);
    QList<tableur::Valeur> rempli(eleves.exemple().size(), tableur::Valeur{QString()});
    rempli[0] = u("007");
    rempli[1] = u("TRAORÉ");
    rempli[2] = u("Awa");
    rempli[3] = u("F");
    rempli[4] = QDate(2015, 2, 1);
    feuilles[0].lignes << rempli;
    const QByteArray octets = tableur::ecrire_xlsx({feuilles[1], feuilles[2], feuilles[0]});
    const tableur::Tableau lu = tableur::lire(u("eleves.xlsx"), octets, &eleves);
    EXPECT_EQ(lu.feuille, eleves.feuille);
    EXPECT_EQ(lu.exemple_ignore, 2);
    ASSERT_EQ(lu.lignes.size(), 1);
    EXPECT_EQ(lu.lignes[0].first, 3);
    EXPECT_EQ(lu.lignes[0].second[0], tableur::Valeur{u("007")});
    // A date goes out as its serial number, which the date reader takes back.
    EXPECT_EQ(tableur::date_fr(lu.lignes[0].second[4]), QDate(2015, 2, 1));
    EXPECT_EQ(tableur::associer(lu.entetes, eleves).value(1), u("nom"));
}

TEST(Modele, csv) {
    const QString csv = tableur::modele_csv(tableur::ENSEIGNANTS());
    ASSERT_TRUE(csv.startsWith(QChar(0xFEFF)));
    const QStringList enregistrements = csv.mid(1).split(u("\r\n"));
    ASSERT_EQ(enregistrements.size(), 3);
    EXPECT_EQ(enregistrements[2], QString());  // the last record ends with CR LF too
    EXPECT_TRUE(enregistrements[0].startsWith(u("Nom;Prénom;Téléphone;E-mail;Contrat;")));
    EXPECT_FALSE(csv.contains(u(" *")));
    // A field holding the separator is quoted; an empty example is an empty field.
    EXPECT_TRUE(enregistrements[1].startsWith(u("Dalomé;Nafina;+223 70 12 34 56;;Salarié;150000;;")));
    EXPECT_TRUE(enregistrements[1].contains(u(";\"6e A : Mathématiques ; 5e B : Mathématiques\";")));
    // Read back by the import's own entry: the mark and the separator understood, the labels as
    // headers, the quoted field whole, the example row set aside.
    const tableur::TypeImport& enseignants = tableur::ENSEIGNANTS();
    const tableur::Tableau lu = tableur::lire(u("modele.csv"), csv.toUtf8(), &enseignants);
    QStringList libelles;
    for (const tableur::Colonne& c : enseignants.colonnes_du_modele()) libelles << c.libelle;
    EXPECT_EQ(lu.entetes, libelles);
    EXPECT_EQ(lu.exemple_ignore, 2);
    EXPECT_TRUE(lu.lignes.isEmpty());
    const tableur::Tableau brut = tableur::lire(u("modele.csv"), csv.toUtf8());
    ASSERT_EQ(brut.lignes.size(), 1);
    EXPECT_TRUE(brut.lignes[0].second.contains(tableur::Valeur{u("6e A : Mathématiques ; 5e B : Mathématiques")}));
}
