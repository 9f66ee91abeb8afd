// CTest label: d_une_ecole_a_l_autre
// A pupil moved to the group's other school from his record, as the secretary does it: his row
// opened by a double click, « Changer d'école » at the record's foot, the other school then one of
// its classes chosen by the keyboard in the list's own form, saved. The record is read again and
// lists his enrolments of both schools; through the API his one row is of that school and class,
// his matricule and family unchanged, his old enrolment ended and a « Transfert interne » begun.
// A pupil gone from the school finds the gesture greyed, saying the server's own refusal; on a
// closed year it is greyed with the sentence the list's « Nouveau » waits with.
#include "soutien/banc_des_parcours.h"

#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/gestes_cadre.h"
#include "soutien/gestes_formulaire.h"
#include "soutien/gestes_page.h"
#include "soutien/selecteur_clavier.h"
#include "ui/cadre/chargement.h"
#include "ui/cadre/espace.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/kit/selecteur.h"
#include "ui/ressource/formulaire.h"
#include "ui/ressource/ressource.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPointer>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using parcours::attendre;
using parcours::texte_de;

soutien::InstanceDemo& instance() { return essai_commandes::instance(); }
std::vector<Json> lignes(const QString& ressource) { return instance().lignes(ressource); }

Json lire(const QString& chemin) {
    const auto r = instance().appeler(QStringLiteral("GET"), chemin, nullptr, instance().jeton());
    EXPECT_EQ(r.statut, 200) << chemin.toStdString() << " " << r.corps.toStdString();
    return r.json;
}

// A class of an open year of a school other than `ecole`; null when the group has none.
Json classe_d_une_autre_ecole(const QString& ecole) {
    std::set<QString> ouvertes;
    for (const Json& a : lignes(QStringLiteral("annees-scolaires")))
        if (valeurs::champ(a, "est_active") == true && valeurs::champ(a, "cloturee") != true)
            ouvertes.insert(texte_de(a, "id"));
    for (const Json& c : lignes(QStringLiteral("classes")))
        if (ouvertes.count(texte_de(c, "annee_scolaire")) && texte_de(c, "ecole") != ecole) return c;
    return Json();
}

// A new pupil of `classe`, with his guardian; his row as the server answers it.
Json inscrire(const Json& classe, const char* prenom, const char* telephone) {
    const auto cree = instance().appeler(QStringLiteral("POST"), QStringLiteral("/ressources/eleves/"),
                                         Json{{"prenom", prenom},
                                              {"nom", "Sangaré"},
                                              {"sexe", "M"},
                                              {"date_naissance", "2012-03-14"},
                                              {"classe", classe["id"]},
                                              {"annee_scolaire", classe["annee_scolaire"]},
                                              {"ecole", classe["ecole"]},
                                              {"tuteur_nom", "Oumar Sangaré"},
                                              {"tuteur_telephone", telephone}},
                                         instance().jeton());
    EXPECT_EQ(cree.statut, 201) << cree.corps.toStdString();
    return cree.json;
}

// The pupils list, the copy holding `eleve`, and his record opened from his row.
fiche::FicheEleve* ouvrir_sa_fiche(parcours::Poste& p, const QString& eleve) {
    espace::Espace& e = *p.e;
    soutien::presser(e, Qt::Key_F9);
    if (!attendre([&] { return p.demo.miroir->lire(QStringLiteral("eleves"), eleve).has_value(); }, 120000))
        return nullptr;
    if (!attendre([&] { return !chargement::en_cours(e.fil_synchro); }, 120000)) return nullptr;
    if (!parcours::ouvrir_le_code(e, QStringLiteral("r:eleves"))) return nullptr;
    auto* liste = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
    if (!liste) return nullptr;
    soutien::actualiser(e);
    if (!attendre([&] { return !liste->en_chargement() && soutien::rang_de_la_ligne(*liste, eleve) >= 0; }))
        return nullptr;
    liste->tableau->scrollTo(soutien::premiere_cellule(*liste, soutien::rang_de_la_ligne(*liste, eleve)));
    auto* f = qobject_cast<fiche::FicheEleve*>(soutien::ouvrir_la_ligne(e, *liste, eleve));
    if (!f || !attendre([&] { return f->fiche.contains("scolarite"); })) return nullptr;
    return f;
}

// The schools the record's « Inscriptions » table names, one per row (its headings are written in capitals).
QStringList ecoles_de_la_scolarite(const fiche::FicheEleve& f) {
    QStringList ecoles;
    for (const QTableWidget* t : f.page_scolarite->findChildren<QTableWidget*>()) {
        int colonne = -1;
        for (int c = 0; c < t->columnCount(); ++c)
            if (t->horizontalHeaderItem(c) && t->horizontalHeaderItem(c)->text().toLower() == QStringLiteral("école"))
                colonne = c;
        if (colonne < 0 || t->columnCount() != 7) continue;
        for (int r = 0; r < t->rowCount(); ++r)
            if (const QTableWidgetItem* i = t->item(r, colonne)) ecoles << i->text();
    }
    ecoles.sort();
    return ecoles;
}

// The texts of the record's « Inscriptions » table's rows, their cells joined by " | ".
QStringList lignes_de_la_scolarite(const fiche::FicheEleve& f) {
    QStringList lignes;
    for (const QTableWidget* t : f.page_scolarite->findChildren<QTableWidget*>()) {
        if (t->columnCount() != 7) continue;
        for (int r = 0; r < t->rowCount(); ++r) {
            QStringList cellules;
            for (int c = 0; c < t->columnCount(); ++c) cellules << (t->item(r, c) ? t->item(r, c)->text() : QString());
            lignes << cellules.join(QStringLiteral(" | "));
        }
    }
    return lignes;
}

TEST(ChangementDEcoleDeLaFiche, DeSaFicheIlPasseDansLAutreEcoleEtSaFicheLeDit) {
    parcours::Poste p;
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    const QDate aujourdhui = instance().horloge().date();
    const Json classe = soutien::classe_ouverte(instance(), instance().jeton());
    ASSERT_FALSE(classe.is_null());
    const Json autre = classe_d_une_autre_ecole(texte_de(classe, "ecole"));
    ASSERT_FALSE(autre.is_null()) << "the demo's group holds a second school";
    const Json cree = inscrire(classe, "Boubacar", "+223 76 41 22 90");
    const QString eleve = texte_de(cree, "id");
    ASSERT_FALSE(eleve.isEmpty());
    const QString matricule = texte_de(cree, "matricule");
    const QString chemin = QStringLiteral("/eleves/") + eleve + QStringLiteral("/");
    const QString famille = texte_de(valeurs::champ(lire(chemin), "tuteur"), "id");
    ASSERT_FALSE(famille.isEmpty());

    fiche::FicheEleve* f = ouvrir_sa_fiche(p, eleve);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->bouton_changer_d_ecole->isVisible());
    ASSERT_TRUE(f->bouton_changer_d_ecole->isEnabled()) << f->bouton_changer_d_ecole->toolTip().toStdString();
    soutien::cliquer(f->bouton_changer_d_ecole);

    // The list's own form, over the record, names him: the school then its class, by keys.
    formulaire::FormulaireRessource* form = soutien::formulaire_ouvert(e);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->sous_titre->text().startsWith(texte_de(cree, "nom_complet")))
        << form->sous_titre->text().toStdString();
    ASSERT_NE(form->choix_ecole, nullptr);
    const int rang_ecole = form->choix_ecole->findData(texte_de(autre, "ecole"));
    ASSERT_GT(rang_ecole, 0);
    soutien::prendre(form->choix_ecole, rang_ecole, form);
    if (HasFatalFailure()) return;
    auto* classes = qobject_cast<selecteur::Selecteur*>(form->widget(QStringLiteral("classe")));
    ASSERT_NE(classes, nullptr);
    ASSERT_TRUE(attendre([&] { return classes->findData(texte_de(autre, "id")) >= 0; }));
    soutien::prendre(classes, classes->findData(texte_de(autre, "id")), form);
    if (HasFatalFailure()) return;
    QPointer<formulaire::FormulaireRessource> garde(form);
    QPointer<fiche::FicheEleve> tenue(f);
    soutien::cliquer(form->bouton_enregistrer);
    ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }))
        << (garde ? garde->bandeau->texte().toStdString() : std::string());

    // Through the API: his one row in the other school and class, his matricule and family kept;
    // the enrolment he left ends today naming where he went, a « Transfert interne » begins.
    const auto lu = instance().appeler(QStringLiteral("GET"), QStringLiteral("/ressources/eleves/") + eleve + "/",
                                       nullptr, instance().jeton());
    ASSERT_EQ(lu.statut, 200);
    EXPECT_EQ(texte_de(lu.json, "ecole"), texte_de(autre, "ecole"));
    EXPECT_EQ(texte_de(lu.json, "classe"), texte_de(autre, "id"));
    EXPECT_EQ(texte_de(lu.json, "matricule"), matricule);
    EXPECT_EQ(texte_de(valeurs::champ(lire(chemin), "tuteur"), "id"), famille);
    int memes = 0, familles = 0;
    for (const Json& x : lignes(QStringLiteral("eleves"))) memes += texte_de(x, "matricule") == matricule ? 1 : 0;
    EXPECT_EQ(memes, 1);
    for (const Json& parent : lignes(QStringLiteral("parents")))
        for (const Json& enfant : valeurs::champ(parent, "enfants"))
            if (valeurs::texte(enfant) == eleve) {
                ++familles;
                EXPECT_EQ(texte_de(parent, "id"), famille);
            }
    EXPECT_EQ(familles, 1);
    QStringList attendues;
    int quittees = 0, entrees = 0;
    for (const Json& i : lignes(QStringLiteral("inscriptions"))) {
        if (texte_de(i, "eleve") != eleve) continue;
        for (const Json& ec : lignes(QStringLiteral("ecoles")))
            if (texte_de(ec, "id") == texte_de(i, "ecole")) attendues << texte_de(ec, "nom");
        if (const Json& vers = valeurs::champ(i, "transfert_vers"); vers.is_object()) {
            ++quittees;
            EXPECT_EQ(texte_de(i, "ecole"), texte_de(classe, "ecole"));
            EXPECT_EQ(texte_de(vers, "jour"), aujourdhui.toString(Qt::ISODate));
        } else {
            ++entrees;
            EXPECT_EQ(texte_de(i, "type_inscription"), QStringLiteral("transfert_interne"));
            EXPECT_EQ(texte_de(i, "classe"), texte_de(autre, "id"));
        }
    }
    EXPECT_EQ(quittees, 1);
    EXPECT_EQ(entrees, 1);
    attendues.sort();

    // The record he was moved from is read again: his enrolments of both schools.
    ASSERT_TRUE(tenue);
    EXPECT_EQ(e.ecran_courant(), tenue.data());
    ASSERT_TRUE(attendre([&] { return tenue && ecoles_de_la_scolarite(*tenue) == attendues; }))
        << (tenue ? ecoles_de_la_scolarite(*tenue).join(", ").toStdString() : std::string()) << " / "
        << attendues.join(", ").toStdString();
    // Each school's line says where he went from it, or came from into it, and on which day.
    QString quittee, entree;
    for (const Json& ec : lignes(QStringLiteral("ecoles"))) {
        if (texte_de(ec, "id") == texte_de(classe, "ecole")) quittee = texte_de(ec, "nom");
        if (texte_de(ec, "id") == texte_de(autre, "ecole")) entree = texte_de(ec, "nom");
    }
    const QString le = QStringLiteral(" le ") + aujourdhui.toString(QStringLiteral("dd/MM/yyyy"));
    const QStringList vues = lignes_de_la_scolarite(*tenue);
    const auto dit = [&](const QString& ecole, const QString& mots) {
        return std::any_of(vues.begin(), vues.end(), [&](const QString& l) {
            return l.contains(QStringLiteral(" | ") + ecole + QStringLiteral(" | ")) && l.contains(mots);
        });
    };
    EXPECT_TRUE(dit(quittee, QStringLiteral("vers ") + entree + le)) << vues.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(dit(entree, QStringLiteral("Transfert interne \u00b7 depuis ") + quittee + le))
        << vues.join(QStringLiteral("\n")).toStdString();
}

TEST(ChangementDEcoleDeLaFiche, PartiIlNeChangePasDEcoleEtSaFicheDitPourquoi) {
    parcours::Poste p;
    p.e->resize(1366, 768);
    const Json classe = soutien::classe_ouverte(instance(), instance().jeton());
    ASSERT_FALSE(classe.is_null());
    const Json autre = classe_d_une_autre_ecole(texte_de(classe, "ecole"));
    ASSERT_FALSE(autre.is_null());
    const QString eleve = texte_de(inscrire(classe, "Seydou", "+223 66 10 52 07"), "id");
    ASSERT_FALSE(eleve.isEmpty());
    const QString ligne = QStringLiteral("/ressources/eleves/") + eleve + QStringLiteral("/");
    const auto parti = instance().appeler(QStringLiteral("PATCH"), ligne,
                                          Json{{"is_active", false}, {"motif_inactif", "abandon"}}, instance().jeton());
    ASSERT_EQ(parti.statut, 200) << parti.corps.toStdString();
    // The server's own sentence refusing his move.
    const auto refus = instance().appeler(QStringLiteral("PATCH"), ligne,
                                          Json{{"ecole", autre["ecole"]}, {"classe", autre["id"]}}, instance().jeton());
    ASSERT_EQ(refus.statut, 409) << refus.corps.toStdString();
    const QString pourquoi = texte_de(refus.json, "detail");
    ASSERT_FALSE(pourquoi.isEmpty());

    fiche::FicheEleve* f = ouvrir_sa_fiche(p, eleve);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->bouton_changer_d_ecole->isVisible());
    EXPECT_FALSE(f->bouton_changer_d_ecole->isEnabled());
    EXPECT_EQ(f->bouton_changer_d_ecole->toolTip(), pourquoi);
    // A click on the greyed button opens nothing.
    soutien::cliquer(f->bouton_changer_d_ecole);
    EXPECT_EQ(p.e->ecran_courant(), f);
}

// The year of that label taken in the workspace's chooser, as a person takes it.
bool regarder_l_annee(espace::Espace& e, const QString& libelle) {
    if (!e.selecteur_annee) return false;
    for (int i = 0; i < e.selecteur_annee->count(); ++i)
        if (e.selecteur_annee->itemText(i).contains(libelle)) return soutien::prendre_au_rang(e.selecteur_annee, i);
    return false;
}

TEST(ChangementDEcoleDeLaFiche, SurUneAnneeCloseSaFicheDitPourquoiCommeLaListe) {
    parcours::Poste p;
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    QString close, ouverte;
    for (const Json& a : lignes(QStringLiteral("annees-scolaires"))) {
        if (valeurs::champ(a, "cloturee") == true && close.isEmpty()) close = texte_de(a, "libelle");
        if (valeurs::champ(a, "est_active") == true && ouverte.isEmpty()) ouverte = texte_de(a, "libelle");
    }
    ASSERT_FALSE(close.isEmpty());
    ASSERT_TRUE(parcours::ouvrir_le_code(e, QStringLiteral("r:eleves")));
    auto* liste = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
    ASSERT_NE(liste, nullptr);
    ASSERT_TRUE(regarder_l_annee(e, close));
    ASSERT_TRUE(attendre([&] { return !liste->en_chargement() && !liste->lignes.empty(); }));
    const QString raison = liste->bouton_nouveau->toolTip();
    EXPECT_TRUE(raison.startsWith(QStringLiteral("Année ") + close)) << raison.toStdString();
    const QString eleve = texte_de(liste->lignes.front(), "id");
    auto* f = qobject_cast<fiche::FicheEleve*>(soutien::ouvrir_la_ligne(e, *liste, eleve));
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(attendre([&] { return f->fiche.contains("scolarite"); }));
    EXPECT_TRUE(f->bouton_changer_d_ecole->isVisible());
    EXPECT_FALSE(f->bouton_changer_d_ecole->isEnabled());
    EXPECT_EQ(f->bouton_changer_d_ecole->toolTip(), raison);
    soutien::cliquer(f->bouton_changer_d_ecole);
    EXPECT_EQ(e.ecran_courant(), f);
    soutien::presser(e, Qt::Key_Escape);
    if (!ouverte.isEmpty()) regarder_l_annee(e, ouverte);
}

}  // namespace
