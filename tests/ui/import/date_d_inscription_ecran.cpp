// CTest label: d_une_ecole_a_l_autre
// The import page asks the day a pupil list is enrolled on when its year has begun: opened from
// the pupils' list of the demo account's workspace, its « Inscrits le » field shows the year's
// first day, a day typed in it from the keyboard is the one the lines are enrolled on, and a file
// with a « Date d'inscription » column is read line by line, the field's day standing for the
// empty cells; the explanation above the preview says that day, never « la rentrée ». Once
// imported, each pupil's enrolment is dated so, and the first one's schedule owes the months from
// that day on: the months and their fees computed here from the year's and the enrolment's rows
// as the API serves them.
#include "soutien/poste_demo.h"
#include "ui/import/ecole.h"

#include "socle/valeurs.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/instance_demo.h"
#include "soutien/jour_des_essais.h"
#include "ui/cadre/espace.h"
#include "ui/kit/gestes_champs.h"
#include "ui/kit/modale.h"
#include "ui/ressource/ressource.h"

#include <QDate>
#include <QLineEdit>

#include <memory>
#include <optional>

using namespace essai_import;
using essai_ressource::demo;

namespace {

QString jma(const QDate& d) { return d.toString(u("dd/MM/yyyy")); }
QDate jour_de(const Json& l, const char* cle) {
    return QDate::fromString(valeurs::texte_ou_vide(l, cle).left(10), Qt::ISODate);
}

Json lire(const QString& chemin) {
    const soutien::InstanceDemo::Reponse r = demo().appeler(u("GET"), chemin, nullptr, demo().jeton());
    EXPECT_EQ(r.statut, 200) << chemin.toStdString() << " " << r.corps.toStdString();
    return r.json;
}

// The pupil of that name the instance holds, asked of it page by page; empty when none.
QString eleve_nomme(const QString& nom, const QString& prenom) {
    QString chemin = u("/ressources/eleves/?taille=1000");
    while (!chemin.isEmpty()) {
        const Json page = lire(chemin);
        for (const Json& e : valeurs::champ(page, "results"))
            if (valeurs::texte_de(e, "nom") == nom && valeurs::texte_de(e, "prenom") == prenom)
                return valeurs::texte_de(e, "id");
        const Json& suivante = valeurs::champ(page, "next");
        chemin = suivante.is_string() ? json::qstring(suivante.get<std::string>()).section(u("/api/v1"), 1) : QString();
    }
    return {};
}

struct Cas {
    const char* nom;
    const char* famille;   // the pupils' surname, one of its own for each case
    bool colonne = false;  // the file has a « Date d'inscription » column, filled on its first line
    bool tape = false;     // a day typed in « Inscrits le »
};

void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

struct ImportEnCours : ::testing::TestWithParam<Cas> {};

TEST_P(ImportEnCours, LeJourDemandeEstCeluiDeLInscriptionEtDeSesMois) {
    const Cas c = GetParam();
    essai_ressource::PosteDemo p({});
    if (!p.compte.ecoles.isEmpty()) p.client.ecole = p.compte.ecoles.value(0).id;
    const synchro::Rapport r = synchro::tirer(
        p.client, *p.banc.miroir, {u("ecoles"), u("annees-scolaires"), u("classes"), u("eleves"), u("inscriptions")});
    ASSERT_FALSE(r.hors_ligne);
    // The open year, begun, and a class of it.
    Json annee;
    for (const Json& a : p.banc.miroir->lister(u("annees-scolaires"), p.client.ecole))
        if (valeurs::champ(a, "est_active") == Json(true)) annee = a;
    const QDate debut = jour_de(annee, "date_debut"), fin = jour_de(annee, "date_fin");
    const QDate aujourdhui = soutien::aujourdhui_a_l_ecole();
    ASSERT_TRUE(debut.isValid() && debut < aujourdhui) << annee.dump();
    QString classe;
    for (const Json& cl : p.banc.miroir->lister(u("classes"), p.client.ecole, Json(), u("nom")))
        if (valeurs::texte_de(cl, "annee_scolaire") == valeurs::texte_de(annee, "id")) {
            classe = valeurs::texte_de(cl, "nom");
            break;
        }
    ASSERT_FALSE(classe.isEmpty());

    // A day of the year's third month, not after today: the day typed, or the first line's cell.
    QDate jour(debut.addMonths(2).year(), debut.addMonths(2).month(), 15);
    if (jour > aujourdhui) jour = aujourdhui;
    ASSERT_GT(jour, debut);

    // The file: two new pupils of the class.
    QList<tableur::Valeur> entetes{u("Nom"), u("Prénom"), u("Sexe"), u("Date de naissance"), u("Classe")};
    if (c.colonne) entetes << u("Date d'inscription");
    QList<tableur::Valeur> premiere{u(c.famille), u("Awa"), u("F"), QDate(2014, 3, 2), classe};
    QList<tableur::Valeur> seconde{u(c.famille), u("Binta"), u("F"), QDate(2014, 3, 3), classe};
    if (c.colonne) {
        premiere << jma(jour);
        seconde << tableur::Valeur();
    }
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(u("eleves.xlsx"));
    {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(classeur({entetes, premiere, seconde}));
    }

    soutien::EspaceOuvert poste(&p.client, nullptr, p.banc.miroir.get(), p.banc.dossier.chemin(), QSize(1366, 768));
    ressource::EcranRessource* eleves = soutien::ouvrir_la_liste(*poste.e, u("eleves"));
    ASSERT_NE(eleves, nullptr);
    eleves->file = &p.file;
    ASSERT_TRUE(eleves->bouton_importer && eleves->bouton_importer->isVisible());
    QTest::mouseClick(eleves->bouton_importer, Qt::LeftButton);
    page_import::PageImport* page = nullptr;
    for (auto* pi : poste.e->findChildren<page_import::PageImport*>())
        if (!pi->est_finie()) page = pi;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->choix_type->currentText(), u("Élèves"));
    // Into the year begun, the day is asked: its first day until changed.
    ASSERT_TRUE(page->choix_date->isVisible());
    EXPECT_EQ(page->choix_date->date(), debut);
    EXPECT_FALSE(page->explication->text().contains(u("rentrée"))) << page->explication->text().toStdString();
    EXPECT_TRUE(page->explication->text().contains(jma(debut))) << page->explication->text().toStdString();

    {
        modale::Guichet g;
        g.fichier_a_ouvrir = [chemin](QWidget*, const QString&, const QString&, const QString&) { return chemin; };
        modale::GuichetTemporaire guichet(g);
        QTest::mouseClick(page->bouton_fichier, Qt::LeftButton);
    }
    ASSERT_TRUE(page->lecture.has_value()) << page->bandeau->texte().toStdString();
    if (c.tape) {
        // A click readies the day's digits; the day typed whole, then Tab leaves the field.
        QLineEdit* ligne = page->choix_date->findChild<QLineEdit*>();
        ASSERT_NE(ligne, nullptr);
        QTest::mouseClick(ligne, Qt::LeftButton, Qt::NoModifier, QPoint(4, ligne->height() / 2));
        QTest::keyClicks(page->choix_date, jour.toString(u("ddMMyyyy")));
        QTest::keyClick(page->choix_date, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(page->choix_date->date(), jour);
    }
    const QDate du_champ = c.tape ? jour : debut;
    // What each line is enrolled on: its cell, else the field's day.
    const QDate de_la_premiere = c.colonne || c.tape ? jour : debut;
    const QString phrase = c.colonne ? u("Chaque élève est inscrit au jour de sa colonne « Date d'inscription », le ") +
                                           jma(du_champ) + u(" quand elle est vide : il doit les mois depuis ce jour.")
                                     : u("Les élèves de la liste sont inscrits le ") + jma(du_champ) +
                                           u(" : ils doivent les mois depuis ce jour.");
    EXPECT_EQ(page->explication->text(), phrase) << page->explication->text().toStdString();
    ASSERT_TRUE(page->bouton_importer->isEnabled()) << page->bandeau->texte().toStdString();
    EXPECT_EQ(page->bouton_importer->text(), u("Importer 2 lignes"));
    QTest::mouseClick(page->bouton_importer, Qt::LeftButton);
    EXPECT_EQ(page->bandeau->texte(), u("Import terminé : 2 créés.")) << page->bandeau->texte().toStdString();

    // Each enrolment is dated its line's day; the first pupil's schedule owes from that day.
    const std::pair<QString, QDate> attendus[] = {{u("Awa"), de_la_premiere}, {u("Binta"), du_champ}};
    for (const auto& [prenom, le] : attendus) {
        SCOPED_TRACE(prenom.toStdString());
        const QString id = eleve_nomme(u(c.famille), prenom);
        ASSERT_FALSE(id.isEmpty());
        const Json dossier_ = lire(u("/eleves/") + id + u("/"));
        const QString inscription = valeurs::texte_de(valeurs::champ(dossier_, "inscription"), "id");
        ASSERT_FALSE(inscription.isEmpty()) << dossier_.dump();
        const Json ins = lire(u("/ressources/inscriptions/") + inscription + u("/"));
        EXPECT_EQ(jour_de(ins, "date_inscription"), le) << ins.dump();
        if (prenom != u("Awa")) continue;
        // The year's schooling in equal months from its first month to its last (the remainder on
        // the last), the discount taken off; owed from the month of his enrolment on.
        std::vector<QDate> mois;
        for (QDate m(debut.year(), debut.month(), 1); m <= fin; m = m.addMonths(1)) mois.push_back(m);
        ASSERT_FALSE(mois.empty());
        const long long net = valeurs::entier_ou(valeurs::champ(ins, "montant_scolarite"), 0) -
                              valeurs::entier_ou(valeurs::champ(ins, "remise"), 0);
        const long long n = static_cast<long long>(mois.size());
        long long du_attendu = 0;
        int mois_attendus = 0;
        for (std::size_t k = 0; k < mois.size(); ++k) {
            if (mois[k] < QDate(le.year(), le.month(), 1)) continue;
            du_attendu += k + 1 == mois.size() ? net - (net / n) * (n - 1) : net / n;
            ++mois_attendus;
        }
        long long du = 0;
        int mensualites = 0;
        QString premiere_echeance;
        for (const Json& l : valeurs::champ(dossier_, "echeancier")) {
            if (!valeurs::texte_de(l, "libelle").startsWith(u("Mensualité"))) continue;
            if (mensualites == 0) premiere_echeance = valeurs::texte_de(l, "date_limite");
            ++mensualites;
            du += valeurs::entier_ou(valeurs::champ(l, "montant_du"), 0);
        }
        EXPECT_EQ(mensualites, mois_attendus) << dossier_.dump();
        EXPECT_EQ(du, du_attendu) << dossier_.dump();
        // His first month falls due no earlier than the day he came.
        EXPECT_GE(QDate::fromString(premiere_echeance.left(10), Qt::ISODate), le) << premiere_echeance.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Page, ImportEnCours,
                         ::testing::Values(Cas{"LePremierJourDeLAnnee", "Yameogo"},
                                           Cas{"UnJourTapeAuClavier", "Kinda", false, true},
                                           Cas{"LaColonneDuFichierLue", "Zerbo", true, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
