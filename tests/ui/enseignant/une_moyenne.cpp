// CTest label: bureau_usage_suite
// One term average and rank for a pupil wherever the head reads them: the pupil record's cards
// (opened by a double click in the pupils list), the record's chart period after period (on 20),
// the report card the record's button shows, and the class council opened from the report cards'
// list on the pupil's class and term.
#include "soutien/banc_des_parcours.h"

#include "soutien/clavier_souris.h"
#include "soutien/espace_sur_miroir_donne.h"
#include "soutien/soutien.h"
#include "ui/enseignant/conseil.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/kit/document.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <cmath>

using namespace parcours;

namespace {

// A figure as a screen writes it ("7,19", "14.38", "3e", "1er"): its number, none without one.
std::optional<double> nombre_ecrit(const QString& texte) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+(?:[.,]\\d+)?)")).match(texte);
    if (!m.hasMatch()) return std::nullopt;
    QString t = m.captured(1);
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

widgets::CarteChiffre* carte_de(QWidget& racine, const QString& libelle) {
    for (widgets::CarteChiffre* c : racine.findChildren<widgets::CarteChiffre*>())
        if (c->etiquette->text().compare(libelle, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

}  // namespace

TEST(BureauUneMoyenne, LaFicheSonGraphiqueLeBulletinEtLeConseilDisentLaMemeMoyenneEtLeMemeRang) {
    Poste poste;
    espace::Espace& e = *poste.e;
    e.resize(1366, 768);
    QApplication::processEvents();
    auto* eleves = liste_par_le_rail(e, QStringLiteral("r:eleves"));
    ASSERT_NE(eleves, nullptr);
    auto* t = eleves->tableau;
    const std::vector<Json> bulletins = lignes_du_serveur(QStringLiteral("bulletins"));

    // The first pupil of the list whose record has a term average and a report card of that term.
    fiche::FicheEleve* f = nullptr;
    Json bulletin;
    for (int r = 0; r < std::min(t->rowCount(), 15) && bulletin.is_null(); ++r) {
        f = soutien::ouvrir_la_fiche_du_rang(e, t, r);
        ASSERT_NE(f, nullptr);
        const Json& resultats = valeurs::champ(f->fiche, "resultats");
        if (valeurs::champ(resultats, "moyenne").is_number())
            for (const Json& b : bulletins)
                if (texte_de(b, "eleve") == f->identifiant &&
                    texte_de(b, "periode_nom") == texte_de(resultats, "periode_nom") &&
                    !valeurs::vide(valeurs::champ(b, "moyenne")))
                    bulletin = b;
        if (bulletin.is_null()) {
            QTest::keyClick(f, Qt::Key_Escape);
            ASSERT_TRUE(attendre([&] { return e.ecran_courant() == eleves; }));
        }
    }
    ASSERT_FALSE(bulletin.is_null()) << "none of the first pupils has an average and a report card of the term";
    const Json& resultats = valeurs::champ(f->fiche, "resultats");
    const double moyenne = valeurs::reel_ou(valeurs::champ(resultats, "moyenne"), -1);
    const double bareme = valeurs::reel_ou(valeurs::champ(resultats, "bareme"), 20);
    const long long rang = valeurs::entier_ou(valeurs::champ(resultats, "rang"), 0);
    ASSERT_GT(rang, 0);
    SCOPED_TRACE(texte_de(bulletin, "eleve_nom").toStdString());

    // The record's cards.
    widgets::CarteChiffre* c_moyenne = carte_de(*f, QStringLiteral("Moyenne"));
    widgets::CarteChiffre* c_rang = carte_de(*f, QStringLiteral("Rang"));
    ASSERT_TRUE(c_moyenne && c_rang);
    EXPECT_EQ(nombre_ecrit(c_moyenne->valeur->text()), moyenne) << c_moyenne->valeur->text().toStdString();
    EXPECT_EQ(nombre_ecrit(c_rang->valeur->text()), static_cast<double>(rang));

    // The report card of the term, as the server keeps it for the council, is the same figure.
    EXPECT_DOUBLE_EQ(valeurs::reel_ou(valeurs::champ(bulletin, "moyenne"), -1), moyenne);
    EXPECT_EQ(nombre_ecrit(texte_de(bulletin, "rang")), static_cast<double>(rang))
        << texte_de(bulletin, "rang").toStdString();

    // The chart of the grades tab: the term's point, on 20.
    graphiques::Toile* toile = nullptr;
    for (graphiques::Toile* v : f->page_notes->findChildren<graphiques::Toile*>()) toile = v;
    ASSERT_NE(toile, nullptr);
    std::optional<double> point;
    for (const QString& l : toile->tsv.split(QLatin1Char('\n')))
        if (l.startsWith(texte_de(resultats, "periode_nom"))) point = nombre_ecrit(l.section(QLatin1Char('\t'), 1));
    ASSERT_TRUE(point) << toile->tsv.toStdString();
    EXPECT_NEAR(*point, std::round(moyenne * 20.0 / bareme * 100.0) / 100.0, 0.0051) << toile->tsv.toStdString();

    // The report card the record opens.
    cliquer(f->bouton_bulletin);
    document::ApercuPdf* apercu = nullptr;
    ASSERT_TRUE(attendre([&] {
        const auto pages = e.findChildren<document::ApercuPdf*>();
        apercu = pages.isEmpty() ? nullptr : pages.front();
        return apercu != nullptr && apercu->pages() > 0;
    }));
    const QString imprime = apercu->pdf->getAllText(0).text().simplified();
    QString point_decimal = QString::number(moyenne, 'f', 2), virgule = point_decimal;
    virgule.replace(QLatin1Char('.'), QLatin1Char(','));
    EXPECT_TRUE(imprime.contains(point_decimal) || imprime.contains(virgule)) << imprime.toStdString();
    EXPECT_TRUE(imprime.contains(texte_de(bulletin, "rang"))) << imprime.toStdString();
    // The viewer, then the record, left by Escape.
    QTest::keyClick(apercu, Qt::Key_Escape);
    QTest::keyClick(f, Qt::Key_Escape);
    ASSERT_TRUE(attendre([&] { return e.ecran_courant() == eleves; }));

    // The council on that class and term.
    ASSERT_TRUE(ouvrir_le_code(e, QStringLiteral("r:bulletins")));
    auto* liste = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
    ASSERT_NE(liste, nullptr);
    QPushButton* bouton_conseil = bouton(*liste, QStringLiteral("Conseil de classe"));
    ASSERT_NE(bouton_conseil, nullptr);
    cliquer(bouton_conseil);
    conseil::PageConseil* page = nullptr;
    ASSERT_TRUE(attendre([&] {
        const QList<conseil::PageConseil*> pages = e.findChildren<conseil::PageConseil*>();
        page = pages.isEmpty() ? nullptr : pages.first();
        return page && page->isVisible();
    }));
    ASSERT_TRUE(choisir_au_clavier(page->choix_classe, page->choix_classe->findData(texte_de(bulletin, "classe"))));
    ASSERT_TRUE(choisir_au_clavier(page->choix_periode, page->choix_periode->findData(texte_de(bulletin, "periode"))));
    int ligne = -1;
    for (int r = 0; r < page->tableau->rowCount(); ++r)
        if (soutien::texte_de_cellule(page->tableau, r, conseil::ELEVE) == texte_de(bulletin, "eleve_nom")) ligne = r;
    ASSERT_GE(ligne, 0);
    EXPECT_EQ(nombre_ecrit(soutien::texte_de_cellule(page->tableau, ligne, conseil::MOYENNE)), moyenne);
    EXPECT_EQ(nombre_ecrit(soutien::texte_de_cellule(page->tableau, ligne, conseil::RANG)), static_cast<double>(rang));
    page->fermer();
}
