// CTest label: argent_un_seul_compte
// What a family's payments cover, read month by month on the screens, on a September–July school
// with a discount: two months and a half paid naming October, part of September and the fees of
// another pupil. « Impayés » lists each late instalment with what is left of it, the pupil's
// record shows each instalment's due, what was applied to it and its state, and the class's
// « Paiements » grid each month's state and what was paid of it — all three as this file reads
// the API's rows (the payments first to what they name, the rest to the next open instalments).
#include "paiements_de_la_classe.h"
#include "soutien/banc_des_parcours.h"
#include "ui/ressource/inscriptions_banc.h"

#include "soutien/chiffres.h"
#include "soutien/clavier_souris.h"
#include "soutien/ecole_argent_remise.h"
#include "ui/etablissement/impayes.h"
#include "ui/fiche/fiche_classe.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/fiche/paiements_classe.h"
#include "ui/kit/widgets.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <map>

namespace {

using argent_essai::ouvrir_la_ligne;
using inscriptions_essai::attendre;
using inscriptions_essai::Poste;
using soutien::nombre_ecrit;
using soutien::argent::entier;
using soutien::argent::texte;
using soutien::argent::Tranche;

soutien::EcoleRemise ecole;
void preparer(soutien::InstanceDemo& i) {
    const QString jeton = i.jeton();
    ecole =
        soutien::creer_ecole_remise(i, jeton, QStringLiteral("Lycée Askia du Fleuve"), QStringLiteral("LAF"), 20000);
    const Json& a = ecole.inscriptions[0];
    const Json& b = ecole.inscriptions[1];
    const QDate debut = QDate::fromString(texte(ecole.annee, "date_debut"), Qt::ISODate);
    const long long mensualite = soutien::argent::tranches(a, ecole.annee, {})[1].du;
    const QDate octobre = debut.addMonths(1);
    const QString le = texte(a, "date_inscription").left(10);
    soutien::payer(i, jeton, a, mensualite * 2 + mensualite / 2, octobre.month(), octobre.year(), le);
    soutien::payer(i, jeton, b, 5000, debut.month(), debut.year(), le);
    soutien::payer(i, jeton, b, 7500, 0, debut.year(), le);
}

const char* const MOIS[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                            "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};

// "Mensualité d'octobre 2026", "Frais d'inscription".
QString libelle(const Tranche& t) {
    if (t.mois == 0) return QStringLiteral("Frais d'inscription");
    const QString m = QString::fromUtf8(MOIS[t.mois - 1]);
    const bool voyelle = m.startsWith(QLatin1Char('a')) || m.startsWith(QLatin1Char('o'));
    return QStringLiteral("Mensualité ") + (voyelle ? QStringLiteral("d'") : QStringLiteral("de ")) + m +
           QLatin1Char(' ') + QString::number(t.annee);
}

// The visible table under `racine` whose first column is titled `premiere`.
QTableWidget* table_titree(QWidget* racine, const QString& premiere) {
    for (QTableWidget* t : racine->findChildren<QTableWidget*>())
        if (t->isVisible() && t->columnCount() > 0 &&
            t->model()->headerData(0, Qt::Horizontal).toString().trimmed().compare(premiere, Qt::CaseInsensitive) == 0)
            return t;
    return nullptr;
}

QString libelle_d_etat(const QString& e) {
    if (e == QLatin1String("soldee")) return QStringLiteral("Soldée");
    if (e == QLatin1String("partielle")) return QStringLiteral("Partielle");
    if (e == QLatin1String("retard")) return QStringLiteral("En retard");
    return QStringLiteral("À venir");
}

// The grid's words for a month's state.
QString case_de_la_grille(const QString& e) {
    if (e == QLatin1String("soldee")) return QStringLiteral("Payé");
    if (e == QLatin1String("partielle")) return QStringLiteral("Partiel");
    if (e == QLatin1String("retard")) return QStringLiteral("Impayé");
    return QStringLiteral("\u2014");
}

}  // namespace

TEST(ArgentUnSeulCompteEcrans, ChaqueMoisLeMemePartout) {
    Poste p(preparer);
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    ASSERT_TRUE(parcours::choisir(e.selecteur, e.selecteur->findData(ecole.ecole.ecole)));

    // The rows, and what each instalment has left by this file's reading.
    const QString jeton = p.instance.jeton();
    std::vector<Json> versements;
    for (const Json& v : soutien::argent::lignes(p.instance, jeton, QStringLiteral("encaissements"),
                                                 QStringLiteral("&ecole=") + ecole.ecole.ecole))
        versements.push_back(v);
    std::vector<std::vector<Tranche>> attendu;
    std::vector<QString> noms;
    for (const QString& el : ecole.ecole.eleves) {
        const Json i = soutien::inscription_de(p.instance, jeton, ecole.ecole, el);
        attendu.push_back(soutien::argent::tranches(i, ecole.annee, versements));
        noms.push_back(texte(i, "eleve_nom"));
    }
    // Today as the instance reads it.
    const QDate jour = p.instance.horloge().toUTC().date();

    // « Impayés »: each late instalment of the school's pupils, with what is left of it.
    ASSERT_TRUE(parcours::ouvrir_du_volet(e, QStringLiteral("Impayés")));
    auto* impayes = qobject_cast<ui::etablissement::EcranImpayes*>(e.ecran_courant());
    ASSERT_NE(impayes, nullptr);
    std::map<std::pair<QString, QString>, long long> voulus, lus;
    for (std::size_t k = 0; k < attendu.size(); ++k)
        for (const Tranche& t : attendu[k])
            if (t.reste() > 0 && jour > t.echeance) voulus[{noms[k], libelle(t)}] = t.reste();
    attendre(
        [&] {
            lus.clear();
            for (int r = 0; r < impayes->tableau->rowCount(); ++r)
                if (const QString nom = soutien::texte_de_cellule(impayes->tableau, r, 0); !nom.isEmpty())
                    lus[{nom, soutien::texte_de_cellule(impayes->tableau, r, 2)}] =
                        nombre_ecrit(soutien::texte_de_cellule(impayes->tableau, r, 4));
            return lus == voulus;
        },
        60000);
    EXPECT_EQ(lus, voulus);

    // Each pupil's record: its schedule, instalment by instalment.
    ressource::EcranRessource* eleves = inscriptions_essai::ouvrir_la_liste(e, QStringLiteral("Élèves"));
    ASSERT_NE(eleves, nullptr);
    for (std::size_t k = 0; k < attendu.size(); ++k) {
        SCOPED_TRACE(noms[k].toStdString());
        ASSERT_TRUE(ouvrir_la_ligne(*eleves, ecole.ecole.eleves[k]));
        fiche::FicheEleve* f = nullptr;
        ASSERT_TRUE(attendre([&] {
            f = qobject_cast<fiche::FicheEleve*>(e.ecran_courant());
            return f && f->fiche.contains("echeancier");
        }));
        QTableWidget* echeancier = nullptr;
        ASSERT_TRUE(attendre([&] { return (echeancier = table_titree(f, QStringLiteral("Échéance"))) != nullptr; }));
        ASSERT_EQ(echeancier->rowCount(), static_cast<int>(attendu[k].size()));
        for (int r = 0; r < echeancier->rowCount(); ++r) {
            const Tranche& t = attendu[k][static_cast<std::size_t>(r)];
            SCOPED_TRACE(libelle(t).toStdString());
            EXPECT_EQ(nombre_ecrit(echeancier->item(r, 2)->text()), t.du);
            EXPECT_EQ(nombre_ecrit(echeancier->item(r, 3)->text()), t.verse);
            EXPECT_EQ(echeancier->item(r, 4)->text(), libelle_d_etat(soutien::argent::etat(t, jour)));
        }
        QTest::keyClick(f, Qt::Key_Escape);
        ASSERT_TRUE(attendre([&] { return e.ecran_courant() == eleves; }));
    }

    // The class's « Paiements »: each month's state and what was paid of it.
    fiche_classe::FicheClasse* fiche_classe = nullptr;
    QTabWidget* onglets = nullptr;
    ASSERT_NO_FATAL_FAILURE(
        argent_essai::ouvrir_les_paiements_de_la_classe(e, ecole.ecole.classe, fiche_classe, onglets));
    ASSERT_TRUE(attendre([&] { return fiche_classe->paiements && fiche_classe->paiements->situation; }, 30000));
    QTableWidget* grille = fiche_classe->paiements->grille;
    for (std::size_t k = 0; k < attendu.size(); ++k) {
        SCOPED_TRACE(noms[k].toStdString());
        int r = -1;
        for (int x = 0; x < grille->rowCount(); ++x)
            if (grille->item(x, 0) && grille->item(x, 0)->text() == noms[k]) r = x;
        ASSERT_GE(r, 0);
        ASSERT_EQ(grille->columnCount(), static_cast<int>(attendu[k].size()));
        for (int c = 1; c < grille->columnCount(); ++c) {
            const Tranche& t = attendu[k][static_cast<std::size_t>(c)];
            SCOPED_TRACE(libelle(t).toStdString());
            EXPECT_EQ(grille->item(r, c)->text(), case_de_la_grille(soutien::argent::etat(t, jour)));
            const QString bulle = grille->item(r, c)->toolTip();
            const qsizetype sur = bulle.indexOf(QStringLiteral(" sur "));
            ASSERT_GT(sur, 0) << bulle.toStdString();
            EXPECT_EQ(nombre_ecrit(bulle.mid(bulle.indexOf(QStringLiteral("versé")),
                                             sur - bulle.indexOf(QStringLiteral("versé")))),
                      t.verse)
                << bulle.toStdString();
            EXPECT_EQ(nombre_ecrit(bulle.mid(sur)), t.du) << bulle.toStdString();
        }
    }
}
