// CTest label: argent_exact
// What a family owes, read on the screens as the head reads them, on a school set up unlike the
// demo (its year January–December, labelled « 2026 », a class at 15 000 a month and 5 000 of
// fees) beside the demo's schools: the amount left of each pupil on « Impayés », on her record
// (its pill, and « Versé » the same on its schedule and on its « Scolarité » tab), on the class's
// « Paiements », and the school's on « Finances » and « Direction »; the unpaid list's charts
// count every instalment when the list shows the oldest only; « Encaisser » on a pupil just
// created offers her enrolment; a seeded school takes a new telephone from its form; « Passage
// d'année » follows a change of school. Every expectation is computed here from the API's rows.
#include "paiements_de_la_classe.h"
#include "soutien/banc_des_parcours.h"
#include "ui/ressource/inscriptions_banc.h"

#include "soutien/chiffres.h"
#include "soutien/clavier_souris.h"
#include "soutien/ecole_autre_argent.h"
#include "soutien/espace_sur_miroir_donne.h"
#include "soutien/jour_des_essais.h"
#include "soutien/lignes_de_l_instance.h"
#include "soutien/sejour_attendu.h"
#include "ui/etablissement/grand_livre.h"
#include "ui/etablissement/impayes.h"
#include "ui/etablissement/passage.h"
#include "ui/fiche/fiche_classe.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <map>

namespace {

using argent_essai::cliquer_l_onglet;
using argent_essai::ouvrir_la_ligne;
using argent_essai::pastille;
using argent_essai::pastille_du_reste;
using inscriptions_essai::attendre;
using inscriptions_essai::formulaire_montre;
using inscriptions_essai::FormulaireRessource;
using inscriptions_essai::Poste;
using soutien::nombre_ecrit;
using soutien::argent::entier;
using soutien::argent::texte;

// The school of the test, made before the workstation's first pull: two pupils created with their
// class, one who paid January and her fees, one who paid more than March's instalment.
soutien::EcoleArgent ecole_du_test;
void preparer(soutien::InstanceDemo& i) {
    const QString jeton = i.jeton();
    soutien::ReglagesEcoleArgent r;
    r.nom = QStringLiteral("École Sankoré du Fleuve");
    ecole_du_test = soutien::creer_ecole_argent(i, jeton, r);
    const Json a = soutien::inscription_de(i, jeton, ecole_du_test, ecole_du_test.eleves[0]);
    const Json b = soutien::inscription_de(i, jeton, ecole_du_test, ecole_du_test.eleves[1]);
    soutien::payer(i, jeton, a, 15000, 1, 2026);
    soutien::payer(i, jeton, a, 5000, 0, 2026);
    soutien::payer(i, jeton, b, 20000, 3, 2026);
}

// What each pupil of the school has left, and the school, from the API's enrolments and payments.
struct Attendu {
    std::map<QString, long long> reste, paye;  // by pupil
    std::map<QString, QString> nom;            // by pupil
    long long ecole = 0;
};
Attendu attendu(const Poste& p) {
    Attendu a;
    std::map<QString, long long> par_inscription;
    for (const Json& v : soutien::toutes_les_lignes(p.instance, QStringLiteral("encaissements")))
        if (texte(v, "ecole") == ecole_du_test.ecole && texte(v, "statut") == QLatin1String("paye"))
            par_inscription[texte(v, "inscription")] += entier(v, "montant");
    for (const Json& i : soutien::toutes_les_lignes(p.instance, QStringLiteral("inscriptions"))) {
        if (texte(i, "ecole") != ecole_du_test.ecole || texte(i, "statut") != QLatin1String("validee")) continue;
        const long long du = entier(i, "frais_inscription") + entier(i, "montant_scolarite") - entier(i, "remise");
        const long long reste = std::max(0LL, du - par_inscription[texte(i, "id")]);
        a.reste[texte(i, "eleve")] = reste;
        a.paye[texte(i, "eleve")] = par_inscription[texte(i, "id")];
        a.nom[texte(i, "eleve")] = texte(i, "eleve_nom");
        a.ecole += reste;
    }
    return a;
}

// The school chosen in the workspace's chooser, as a person picks it.
bool choisir_l_ecole(Poste& p, const QString& ecole) {
    if (!p.e->selecteur) return false;
    return parcours::choisir(p.e->selecteur, p.e->selecteur->findData(ecole));
}

// The visible table under `racine` with a column titled `titre`, and that column; none when none.
std::pair<QTableWidget*, int> table_avec(QWidget* racine, const QString& titre, const QString& premiere) {
    for (QTableWidget* t : racine->findChildren<QTableWidget*>()) {
        // The headers are written in capitals.
        const auto titre_de = [t](int c) { return t->model()->headerData(c, Qt::Horizontal).toString().trimmed(); };
        if (t->columnCount() == 0 || titre_de(0).compare(premiere, Qt::CaseInsensitive) != 0) continue;
        for (int c = 0; c < t->columnCount(); ++c)
            if (titre_de(c).compare(titre, Qt::CaseInsensitive) == 0) return {t, c};
    }
    return {nullptr, -1};
}

long long somme_de_la_colonne(QTableWidget* t, int c) {
    long long s = 0;
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->item(r, c)) s += nombre_ecrit(soutien::texte_de_cellule(t, r, c));
    return s;
}

// The figure of the visible card labelled `libelle`, none when no card shows it.
std::optional<long long> caisse_chiffre(QWidget& fenetre, const QString& libelle) {
    for (widgets::CarteChiffre* c : fenetre.findChildren<widgets::CarteChiffre*>())
        if (c->isVisible() && c->etiquette->text().compare(libelle, Qt::CaseInsensitive) == 0)
            return nombre_ecrit(c->valeur->text());
    return std::nullopt;
}

// The card figure « Reste à recouvrer » of the screen of that panel row, once shown.
std::optional<long long> reste_a_recouvrer(espace::Espace& e, const QString& ecran, long long voulu) {
    if (!parcours::ouvrir_du_volet(e, ecran)) return std::nullopt;
    std::optional<long long> lu;
    attendre([&] {
        for (widgets::CarteChiffre* c : e.findChildren<widgets::CarteChiffre*>())
            if (c->isVisible() &&
                c->etiquette->text().compare(QStringLiteral("Reste à recouvrer"), Qt::CaseInsensitive) == 0)
                lu = nombre_ecrit(c->valeur->text());
        return lu && *lu == voulu;
    });
    return lu;
}

}  // namespace

TEST(ArgentExactEcrans, UnSeulRestePourLEleveLaClasseEtLEcole) {
    Poste p(preparer);
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    const Attendu a = attendu(p);
    ASSERT_EQ(a.reste.size(), 2u);
    ASSERT_TRUE(choisir_l_ecole(p, ecole_du_test.ecole));

    // « Impayés »: the rows of each pupil add up to what she has left (every instalment of the
    // year is due by now), and the school's total is said above them.
    ASSERT_TRUE(parcours::ouvrir_du_volet(e, QStringLiteral("Impayés")));
    auto* impayes = qobject_cast<ui::etablissement::EcranImpayes*>(e.ecran_courant());
    ASSERT_NE(impayes, nullptr);
    ASSERT_TRUE(attendre([&] { return impayes->tableau->rowCount() > 0; }, 60000));
    std::map<QString, long long> listes;
    for (int r = 0; r < impayes->tableau->rowCount(); ++r)
        listes[soutien::texte_de_cellule(impayes->tableau, r, 0)] +=
            nombre_ecrit(soutien::texte_de_cellule(impayes->tableau, r, 4));
    for (const auto& [eleve, reste] : a.reste)
        EXPECT_EQ(listes[a.nom.at(eleve)], reste) << a.nom.at(eleve).toStdString();

    // « Finances » and « Direction » of the school.
    EXPECT_EQ(reste_a_recouvrer(e, QStringLiteral("Finances"), a.ecole), a.ecole);
    EXPECT_EQ(reste_a_recouvrer(e, QStringLiteral("Direction"), a.ecole), a.ecole);

    // Each pupil's record: its pill, « Versé » on the schedule and on the « Scolarité » tab.
    ressource::EcranRessource* eleves = inscriptions_essai::ouvrir_la_liste(e, QStringLiteral("Élèves"));
    ASSERT_NE(eleves, nullptr);
    for (const auto& [eleve, reste] : a.reste) {
        SCOPED_TRACE(a.nom.at(eleve).toStdString());
        auto* f = qobject_cast<fiche::FicheEleve*>(ouvrir_la_ligne(e, *eleves, eleve));
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(attendre([&] { return f->fiche.contains("echeancier"); }, 30000));
        cliquer_l_onglet(f->onglets, f->onglets->tabText(0));
        widgets::Pastille* pill = nullptr;
        ASSERT_TRUE(attendre([&] {
            pill = pastille_du_reste(f);
            return pill != nullptr;
        }));
        EXPECT_EQ(nombre_ecrit(pill->text()), reste) << pill->text().toStdString();
        const auto [echeancier, verse] = table_avec(f, QStringLiteral("Versé"), QStringLiteral("Échéance"));
        ASSERT_NE(echeancier, nullptr) << [&] {
            std::string s;
            for (QTableView* t : f->findChildren<QTableView*>()) {
                s += "[";
                for (int c = 0; c < t->model()->columnCount(); ++c)
                    s += t->model()->headerData(c, Qt::Horizontal).toString().toStdString() + "|";
                s += "]";
            }
            return s;
        }();
        EXPECT_EQ(somme_de_la_colonne(echeancier, verse), a.paye.at(eleve));
        cliquer_l_onglet(f->onglets, QStringLiteral("Scolarité"));
        const auto [scolarite, verse_s] =
            table_avec(f->page_scolarite, QStringLiteral("Versé"), QStringLiteral("Année"));
        ASSERT_NE(scolarite, nullptr);
        EXPECT_EQ(somme_de_la_colonne(scolarite, verse_s), a.paye.at(eleve));
        QTest::keyClick(f, Qt::Key_Escape);
        ASSERT_TRUE(attendre([&] { return e.ecran_courant() == eleves; }));
    }

    // The class's « Paiements »: what the class has left.
    fiche_classe::FicheClasse* fiche_classe = nullptr;
    QTabWidget* onglets = nullptr;
    ASSERT_NO_FATAL_FAILURE(
        argent_essai::ouvrir_les_paiements_de_la_classe(e, ecole_du_test.classe, fiche_classe, onglets));
    widgets::Pastille* reste_classe = nullptr;
    ASSERT_TRUE(attendre(
        [&] {
            reste_classe = pastille(onglets->currentWidget(),
                                    [](const QString& t) { return t.startsWith(QStringLiteral("Reste")); });
            return reste_classe != nullptr;
        },
        30000));
    EXPECT_EQ(nombre_ecrit(reste_classe->text()), a.ecole) << reste_classe->text().toStdString();
}

// The unpaid list of the whole perimeter shows its oldest instalments; its charts count them all:
// each chart's bars add up to the amount the answer says is due in all.
TEST(ArgentExactEcrans, LesGraphiquesDesImpayesComptentToutesLesEcheances) {
    Poste p;
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    const auto r = p.instance.appeler(QStringLiteral("GET"), QStringLiteral("/impayes/"), nullptr, p.instance.jeton());
    ASSERT_EQ(r.statut, 200);
    const long long total = entier(r.json, "total_du");
    long long listes = 0;
    for (const Json& l : r.json["impayes"]) listes += entier(l, "montant");
    // Most days the demo's list is longer than what one answer shows (and the charts count beyond
    // it); early in a month, before its instalments fall due, one answer may hold it all.
    if (entier(r.json, "total_lignes") > static_cast<long long>(r.json["impayes"].size())) {
        ASSERT_GT(total, listes);
    } else {
        ASSERT_EQ(total, listes);
    }
    ASSERT_GT(total, 0);

    ASSERT_TRUE(parcours::ouvrir_du_volet(e, QStringLiteral("Impayés")));
    auto* impayes = qobject_cast<ui::etablissement::EcranImpayes*>(e.ecran_courant());
    ASSERT_NE(impayes, nullptr);
    std::vector<graphiques::Toile*> toiles;
    ASSERT_TRUE(attendre(
        [&] {
            toiles.clear();
            for (graphiques::Toile* t : impayes->findChildren<graphiques::Toile*>())
                if (t->isVisible() && !t->tsv.isEmpty()) toiles.push_back(t);
            return toiles.size() == 2;
        },
        60000));
    for (graphiques::Toile* t : toiles) {
        double somme = 0;
        const QStringList lignes = t->tsv.split(QLatin1Char('\n'));
        for (qsizetype k = 1; k < lignes.size(); ++k) {
            const QStringList cellules = lignes[k].split(QLatin1Char('\t'));
            if (cellules.size() < 2) continue;
            QString n = cellules[1];
            n.remove(QLatin1Char(' '))
                .remove(QChar(0x202F))
                .remove(QChar(0xA0))
                .replace(QLatin1Char(','), QLatin1Char('.'));
            somme += n.toDouble();
        }
        EXPECT_EQ(static_cast<long long>(somme + 0.5), total) << t->tsv.toStdString();
    }
}

// « Nouvel élève » saved, then her record's « Encaisser »: the payment form names her enrolment.
TEST(ArgentExactEcrans, EncaisserJusteApresNouvelEleve) {
    Poste p;
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    // A class of the first school's open year that bills.
    QString ecole, annee;
    for (const Json& a : p.miroir->lister(QStringLiteral("annees-scolaires")))
        if (valeurs::champ(a, "est_active") == true && ecole.isEmpty()) {
            ecole = texte(a, "ecole");
            annee = texte(a, "id");
        }
    Json classe;
    for (const Json& c : p.miroir->lister(QStringLiteral("classes"), ecole, Json(), QStringLiteral("nom")))
        if (texte(c, "annee_scolaire") == annee && entier(c, "tarif_mensuel") > 0 && classe.is_null()) classe = c;
    ASSERT_TRUE(classe.is_object());
    ressource::EcranRessource* eleves = inscriptions_essai::ouvrir_la_liste(e, QStringLiteral("Élèves"));
    ASSERT_NE(eleves, nullptr);
    FormulaireRessource* f = inscriptions_essai::nouveau_formulaire(e, *eleves);
    ASSERT_NE(f, nullptr);
    if (f->choix_ecole) {
        ASSERT_TRUE(parcours::choisir(f->choix_ecole, f->choix_ecole->findData(ecole)));
    }
    const auto taper = [&](const char* cle, const QString& saisie) {
        QWidget* w = f->widget(QString::fromLatin1(cle));
        ASSERT_NE(w, nullptr) << cle;
        QWidget* ici = w->findChild<QLineEdit*>() && !qobject_cast<QLineEdit*>(w) ? w->findChild<QLineEdit*>() : w;
        inscriptions_essai::cliquer(ici);
        QTest::keyClicks(QApplication::focusWidget(), saisie);
        QApplication::processEvents();
    };
    taper("prenom", QStringLiteral("Mariam"));
    taper("nom", QStringLiteral("Encaisseessai"));
    auto* sexe = qobject_cast<QComboBox*>(f->widget(QStringLiteral("sexe")));
    ASSERT_TRUE(parcours::choisir_au_clavier(sexe, sexe->findData(QStringLiteral("F"))));
    taper("date_naissance", QStringLiteral("12/03/2016"));
    auto* choix_classe = qobject_cast<selecteur::Selecteur*>(f->widget(QStringLiteral("classe")));
    ASSERT_TRUE(parcours::choisir(choix_classe, choix_classe->findData(texte(classe, "id"))));
    QPointer<FormulaireRessource> garde(f);
    inscriptions_essai::touche(e, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }))
        << (garde ? garde->bandeau->texte().toStdString() : std::string());
    ASSERT_TRUE(attendre([&] { return p.file->nombre() == 0; }, 60000));

    // Her enrolment, as the server made it.
    QString id, inscription;
    for (const Json& el : soutien::toutes_les_lignes(p.instance, QStringLiteral("eleves")))
        if (texte(el, "nom") == QLatin1String("Encaisseessai")) id = texte(el, "id");
    ASSERT_FALSE(id.isEmpty());
    for (const Json& i : soutien::toutes_les_lignes(p.instance, QStringLiteral("inscriptions")))
        if (texte(i, "eleve") == id) inscription = texte(i, "id");
    ASSERT_FALSE(inscription.isEmpty());
    ASSERT_FALSE(p.miroir->lire(QStringLiteral("inscriptions"), inscription)) << "not yet synchronised";

    ASSERT_TRUE(attendre([&] {
        for (const Json& l : eleves->lignes)
            if (valeurs::texte_de(l, "id") == id) return true;
        return false;
    }));
    auto* fiche = qobject_cast<fiche::FicheEleve*>(ouvrir_la_ligne(e, *eleves, id));
    ASSERT_NE(fiche, nullptr);
    ASSERT_TRUE(
        attendre([&] { return fiche->fiche.contains("echeancier") && fiche->bouton_encaisser->isVisible(); }, 30000));
    inscriptions_essai::cliquer(fiche->bouton_encaisser);
    FormulaireRessource* paiement = nullptr;
    ASSERT_TRUE(attendre([&] {
        paiement = formulaire_montre(e);
        return paiement && paiement->ressource.nom == QLatin1String("encaissements");
    }));
    auto* choix = qobject_cast<QComboBox*>(paiement->widget(QStringLiteral("inscription")));
    ASSERT_NE(choix, nullptr);
    EXPECT_EQ(choix->currentData().toString(), inscription) << choix->currentText().toStdString();
    EXPECT_GE(choix->findData(inscription), 0);
}

// A seeded school's telephone changed by its form (« Modifier », typed, Ctrl+S): the server holds it.
TEST(ArgentExactEcrans, UneEcoleSemeeChangeDeTelephoneParSonFormulaire) {
    Poste p;
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    ressource::EcranRessource* ecoles = inscriptions_essai::ouvrir_la_liste(e, QStringLiteral("Écoles"));
    ASSERT_NE(ecoles, nullptr);
    const QString id = valeurs::texte_de(ecoles->lignes.front(), "id");
    ASSERT_TRUE(inscriptions_essai::cliquer_la_ligne(*ecoles, id));
    QPushButton* modifier = parcours::bouton(e, QStringLiteral("Modifier"));
    ASSERT_NE(modifier, nullptr);
    inscriptions_essai::cliquer(modifier);
    FormulaireRessource* f = nullptr;
    ASSERT_TRUE(attendre([&] { return (f = formulaire_montre(e)) != nullptr; }));
    auto* telephone = qobject_cast<QLineEdit*>(f->widget(QStringLiteral("telephone")));
    ASSERT_NE(telephone, nullptr);
    inscriptions_essai::cliquer(telephone);
    QTest::keyClick(telephone, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(telephone, QStringLiteral("+223 20 29 30 31"));
    QPointer<FormulaireRessource> garde(f);
    inscriptions_essai::touche(e, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }))
        << (garde ? garde->bandeau->texte().toStdString() : std::string());
    QString lu;
    ASSERT_TRUE(attendre(
        [&] {
            for (const Json& l : p.du_serveur(QStringLiteral("ecoles")))
                if (texte(l, "id") == id) lu = texte(l, "telephone");
            return lu == QStringLiteral("+223 20 29 30 31") && p.file->rejets().empty();
        },
        60000))
        << lu.toStdString();
}

// « Passage d'année » on one school, then on another: the second's years in the choosers, no
// identifier said, and the first school's pupils gone.
TEST(ArgentExactEcrans, LePassageDAnneeSuitLeChangementDEcole) {
    Poste p;
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    ASSERT_NE(e.selecteur, nullptr);
    ASSERT_GE(e.selecteur->count(), 3) << "two schools and the whole perimeter";
    std::map<QString, std::set<QString>> annees;  // by school, from the API's rows
    for (const Json& a : p.du_serveur(QStringLiteral("annees-scolaires")))
        annees[texte(a, "ecole")].insert(texte(a, "id"));
    const QString premiere = e.selecteur->itemData(1).toString(), seconde = e.selecteur->itemData(2).toString();
    ASSERT_TRUE(choisir_l_ecole(p, premiere));
    ASSERT_TRUE(parcours::ouvrir_du_volet(e, QStringLiteral("Passage d'année")));
    auto* passage = qobject_cast<ui::passage::EcranPassage*>(e.ecran_courant());
    ASSERT_NE(passage, nullptr);
    ASSERT_TRUE(attendre([&] { return passage->choix_source->count() > 0; }, 60000));
    EXPECT_TRUE(annees[premiere].count(passage->choix_source->currentData().toString()));

    ASSERT_TRUE(choisir_l_ecole(p, seconde));
    ASSERT_TRUE(attendre(
        [&] {
            return passage->choix_source->count() > 0 &&
                   annees[seconde].count(passage->choix_source->currentData().toString());
        },
        60000))
        << passage->choix_source->currentText().toStdString();
    for (int i = 0; i < passage->choix_source->count(); ++i)
        EXPECT_TRUE(annees[seconde].count(passage->choix_source->itemData(i).toString()));
    for (int i = 0; i < passage->choix_cible->count(); ++i)
        EXPECT_TRUE(annees[seconde].count(passage->choix_cible->itemData(i).toString()));
    // Nothing on the window names a year by its identifier.
    for (QLabel* l : e.findChildren<QLabel*>()) {
        if (!l->isVisible()) continue;
        for (const QString& id : annees[premiere]) {
            EXPECT_FALSE(l->text().contains(id)) << l->text().toStdString();
        }
    }
}

// « Grand livre » on one school and its open year, « Vue d'ensemble »: the treasury chart's
// balance at the year's end is the year's « 5 · Trésorerie », both the sum of the treasury lines
// of the year's entries as the API lists them (the opening entry carries what came before).
TEST(ArgentExactEcrans, LeSoldeDeTresorerieEnFinDAnneeEstCeluiDeLaClasseCinq) {
    Poste p;
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    ASSERT_NE(e.selecteur, nullptr);
    const QString ecole = e.selecteur->itemData(1).toString();
    ASSERT_TRUE(choisir_l_ecole(p, ecole));
    Json annee;
    for (const Json& a : p.du_serveur(QStringLiteral("annees-scolaires")))
        if (texte(a, "ecole") == ecole && valeurs::champ(a, "est_active") == true) annee = a;
    ASSERT_TRUE(annee.is_object());
    // The year's bounds, widened to its own entries; the treasury lines of the entries in them.
    std::vector<Json> ecritures;
    for (const Json& x : soutien::toutes_les_lignes(p.instance, QStringLiteral("ecritures")))
        if (texte(x, "ecole") == ecole && texte(x, "statut") != QLatin1String("brouillard")) ecritures.push_back(x);
    QString debut = texte(annee, "date_debut"), fin = texte(annee, "date_fin");
    for (const Json& x : ecritures)
        if (texte(x, "annee_scolaire") == texte(annee, "id")) {
            debut = std::min(debut, texte(x, "date").left(10));
            fin = std::max(fin, texte(x, "date").left(10));
        }
    double attendu = 0;
    for (const Json& x : ecritures) {
        const QString jour = texte(x, "date").left(10);
        if (jour < debut || jour > fin) continue;
        for (const Json& l : valeurs::champ(x, "lignes"))
            if (texte(l, "compte_numero").startsWith(QLatin1Char('5')))
                attendu +=
                    valeurs::reel_ou(valeurs::champ(l, "debit"), 0) - valeurs::reel_ou(valeurs::champ(l, "credit"), 0);
    }

    ASSERT_TRUE(parcours::ouvrir_du_volet(e, QStringLiteral("Grand livre")));
    auto* livre = qobject_cast<ui::grand_livre::EcranGrandLivre*>(e.ecran_courant());
    ASSERT_NE(livre, nullptr);
    ASSERT_TRUE(attendre([&] { return livre->choix_annee->findData(texte(annee, "id")) >= 0; }, 60000));
    ASSERT_TRUE(parcours::choisir_au_clavier(livre->choix_annee, livre->choix_annee->findData(texte(annee, "id"))));
    if (!livre->bouton_graphique->isChecked()) inscriptions_essai::cliquer(livre->bouton_graphique);
    const auto colonne = [](graphiques::Toile* t, const QString& serie,
                            const QString& libelle) -> std::optional<double> {
        const QStringList lignes = t->tsv.split(QLatin1Char('\n'));
        if (lignes.isEmpty()) return std::nullopt;
        const qsizetype c = serie.isEmpty() ? 1 : lignes[0].split(QLatin1Char('\t')).indexOf(serie);
        if (c < 0) return std::nullopt;
        for (qsizetype k = lignes.size() - 1; k >= 1; --k) {
            const QStringList cellules = lignes[k].split(QLatin1Char('\t'));
            if (cellules.size() <= c || (!libelle.isEmpty() && cellules[0] != libelle)) continue;
            QString n = cellules[c];
            n.remove(QLatin1Char(' '))
                .remove(QChar(0x202F))
                .remove(QChar(0xA0))
                .replace(QLatin1Char(','), QLatin1Char('.'));
            return n.toDouble();
        }
        return std::nullopt;
    };
    std::optional<double> solde, classe5;
    ASSERT_TRUE(attendre(
        [&] {
            solde.reset();
            classe5.reset();
            for (graphiques::Toile* t : livre->findChildren<graphiques::Toile*>()) {
                if (!t->isVisible()) continue;
                if (t->tsv.contains(QStringLiteral("Entrées"))) solde = colonne(t, QStringLiteral("Solde"), {});
                if (t->tsv.contains(QStringLiteral("5 · Trésorerie")))
                    classe5 = colonne(t, {}, QStringLiteral("5 · Trésorerie"));
            }
            return solde && classe5;
        },
        60000))
        << [&] {
               std::string s;
               for (graphiques::Toile* t : livre->findChildren<graphiques::Toile*>())
                   s += (t->isVisible() ? "[visible]\n" : "[cachée]\n") + t->tsv.toStdString() + "\n";
               return s;
           }();
    EXPECT_NEAR(*solde, attendu, 0.5);
    EXPECT_NEAR(*classe5, attendu, 0.5);
}

// « Tout mon périmètre »: the home counts the pupils of every school in its own open year, the
// third school's « 2026 » beside the demo's « 2026-2027 », those in the school on the day.
TEST(ArgentExactEcrans, LAccueilDuPerimetreCompteLaTroisiemeEcole) {
    Poste p(preparer);
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    ASSERT_TRUE(p.client->ecole.isEmpty()) << "the whole perimeter is viewed";
    // Each open year's day: today, or its last day when it ended before.
    std::map<QString, QDate> ouvertes;
    const QDate aujourdhui = soutien::aujourdhui_a_l_ecole();
    for (const Json& a : p.du_serveur(QStringLiteral("annees-scolaires")))
        if (valeurs::champ(a, "est_active") == true) {
            const QDate fin = soutien::jour_de_la_ligne(a, "date_fin");
            ouvertes[texte(a, "id")] = fin.isValid() && fin < aujourdhui ? fin : aujourdhui;
        }
    // The pupils enrolled (validated) in the open year of their school and in it on that day, by
    // the stay rule.
    std::set<QString> inscrits, du_test;
    for (const Json& i : soutien::toutes_les_lignes(p.instance, QStringLiteral("inscriptions")))
        if (ouvertes.count(texte(i, "annee_scolaire")) && texte(i, "statut") == QLatin1String("validee") &&
            soutien::dans_l_ecole_le(i, ouvertes.at(texte(i, "annee_scolaire")))) {
            inscrits.insert(texte(i, "eleve"));
            if (texte(i, "ecole") == ecole_du_test.ecole) du_test.insert(texte(i, "eleve"));
        }
    const long long attendu = static_cast<long long>(inscrits.size());
    ASSERT_EQ(du_test.size(), 2u);
    ASSERT_TRUE(parcours::ouvrir_du_volet(e, QStringLiteral("Accueil")));
    std::optional<long long> lu;
    attendre(
        [&] {
            lu = caisse_chiffre(e, QStringLiteral("Élèves"));
            return lu && *lu == attendu;
        },
        60000);
    EXPECT_EQ(lu, attendu);
}
