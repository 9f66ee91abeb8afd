// CTest label: emploi_ecran
// The timetable screen on a mirror of its own: a school of three classes in two levels, two
// teachers, the twelve weekly slots of 6e A and a few of 6e B, dated changes and a holiday of
// the lower-school cycle, seen on the week of Wednesday, December 16, 2026.
#include "ecole.h"

#include "api/annees.h"
#include "api/client.h"
#include "outils.h"
#include "soutien/acces/enseignant.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_sur_miroir.h"
#include "soutien/selecteur_clavier.h"
#include "ui/enseignant/emploi.h"
#include "ui/kit/selecteur.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using emploi::EcranEmploiDuTemps;

namespace {

const QDate MERCREDI(2026, 12, 16);

Json creneau(const std::string& id, const std::string& classe, const std::string& jour, const std::string& debut,
             const std::string& fin, const std::string& enseignant, const std::string& matiere) {
    const std::string nom_classe = classe == "c1" ? "6e A" : classe == "c2" ? "6e B" : "5e A";
    return Json{{"id", id},
                {"classe", classe},
                {"classe_nom", nom_classe},
                {"jour", jour},
                {"heure_debut", debut},
                {"heure_fin", fin},
                {"matiere", matiere},
                {"matiere_nom", "Matière " + matiere},
                {"enseignant", enseignant},
                {"enseignant_nom", enseignant == "e1" ? "Awa Traoré" : "Moussa Diallo"},
                {"salle", "B12"},
                {"ecole", "E1"}};
}

// The school of the screen's tests, on the timetable's workstation without network.
struct Ecole : essai_emploi::PosteEmploi {
    explicit Ecole(bool avec_classes = true) {
        if (!avec_classes) return;
        banc.poser("niveaux", {Json{{"id", "n6"}, {"nom", "6e"}, {"ordre", 1}, {"cycle", "college"}},
                               Json{{"id", "n5"}, {"nom", "5e"}, {"ordre", 2}, {"cycle", "college-2"}}});
        banc.poser("classes", {Json{{"id", "c1"}, {"nom", "6e A"}, {"niveau", "n6"}, {"ecole", "E1"}},
                               Json{{"id", "c3"}, {"nom", "5e A"}, {"niveau", "n5"}, {"ecole", "E1"}},
                               Json{{"id", "c2"}, {"nom", "6e B"}, {"niveau", "n6"}, {"ecole", "E1"}}});
        banc.poser("enseignants", {Json{{"id", "e1"}, {"nom_complet", "Awa Traoré"}, {"ecole", "E1"}},
                                   Json{{"id", "e2"}, {"nom_complet", "Moussa Diallo"}, {"ecole", "E1"}}});
        std::vector<Json> creneaux;
        int k = 0;
        // 6e A: two two-hour slots a day, Monday to Saturday.
        for (const char* jour : {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"}) {
            creneaux.push_back(creneau("a" + std::to_string(k++), "c1", jour, "08:00:00", "10:00:00", "e1", "m1"));
            creneaux.push_back(creneau("a" + std::to_string(k++), "c1", jour, "10:00:00", "12:00:00", "e1", "m2"));
        }
        creneaux.push_back(creneau("b0", "c2", "mardi", "14:00", "15:00", "e2", "m3"));
        creneaux.push_back(creneau("b1", "c2", "jeudi", "14:00", "16:00", "e2", "m3"));
        banc.poser("creneaux", creneaux);
        banc.poser(
            "changements-edt",
            {// Wednesday's 08:00 lesson of 6e A cancelled, moved to Thursday 14:00 for an hour.
             Json{{"id", "ch1"}, {"creneau", "a4"}, {"date", "2026-12-16"}, {"classe", "c1"}, {"nature", "annule"}},
             Json{{"id", "ch2"},
                  {"creneau", ""},
                  {"date", "2026-12-17"},
                  {"classe", "c1"},
                  {"nature", "ajoute"},
                  {"scenario", "deplacement"},
                  {"heure_debut", "14:00"},
                  {"heure_fin", "15:00"},
                  {"matiere", "m1"},
                  {"matiere_nom", "Matière m1"},
                  {"enseignant", "e1"},
                  {"enseignant_nom", "Awa Traoré"}},
             // Awa Traoré replaces Moussa Diallo in 6e B on Tuesday.
             Json{{"id", "ch3"},
                  {"creneau", "b0"},
                  {"date", "2026-12-15"},
                  {"classe", "c2"},
                  {"nature", "remplacement"},
                  {"enseignant", "e1"},
                  {"enseignant_nom", "Awa Traoré"}}});
        // The lower-school cycle is out on Friday.
        banc.poser("conges", {Json{{"id", "cg1"},
                                   {"nom", "Sortie du cycle"},
                                   {"date_debut", "2026-12-18"},
                                   {"date_fin", "2026-12-18"},
                                   {"cycles", "college"},
                                   {"classes", ""},
                                   {"ecole", "E1"}}});
    }
};

QString sous_titre(const EcranEmploiDuTemps& e) { return e.entete->sous_titre->text(); }

const Json* trouver(const std::vector<Json>& cours, const std::string& id, const std::string& date) {
    for (const Json& c : cours)
        if (c.value("id", "") == id && c.value("date", "") == date) return &c;
    return nullptr;
}

using essai_emploi::choisir;

}  // namespace

TEST(EcranEmploi, ConstructionAvantToutChargement) {
    Ecole ecole;
    auto e = ecole.ecran(false);
    EXPECT_EQ(e->entete->titre->text(), "Emploi du temps");
    EXPECT_EQ(e->mode, "semaine");
    EXPECT_EQ(e->reference, MERCREDI);
    EXPECT_TRUE(e->agenda->creneaux.empty());
    EXPECT_EQ(e->agenda->mode, "semaine");
    EXPECT_EQ(e->agenda->reference, MERCREDI);
    EXPECT_EQ(e->periode->text(), "Du 14 au 19 décembre 2026");
    ASSERT_EQ(e->boutons_mode.size(), 3u);
    for (const auto& [code, b] : e->boutons_mode) {
        EXPECT_EQ(b->isChecked(), code == "semaine") << code.toStdString();
        EXPECT_EQ(b->property("role").toString(), code == "semaine" ? "principal" : "discret");
    }
    EXPECT_EQ(e->redessins, 1);
    EXPECT_TRUE(essai::acces(*e)._choix_classe()->count() == 0 && !essai::acces(*e)._filtre_pose());
    // The exports are offered; adding a lesson is open while no rights are known.
    EXPECT_TRUE(!e->bouton_pdf_agenda->isHidden() && !e->bouton_ics->isHidden());
    EXPECT_FALSE(e->bouton_ajout->isHidden());

    // Loaded and shown, the table and the search box stay out of sight.
    ASSERT_EQ(ecole.ecran(), e);
    QCoreApplication::processEvents();
    EXPECT_FALSE(e->tableau->isVisible());
    EXPECT_FALSE(e->recherche->isVisible());
    EXPECT_TRUE(e->agenda->isVisible());
    // The workspace reaches the class chooser through its accessor.
    EXPECT_EQ(e->choix_classe(), essai::acces(*e)._choix_classe());
    EXPECT_EQ(e->classes(), (QStringList{"c3", "c1", "c2"}));
}

TEST(EcranEmploi, QuiEstRegardeDAbord) {
    {
        // A teacher's profile: on himself.
        Ecole ecole;
        ecole.banc.miroir->poser_profil(Json{{"enseignant", {{"id", "e2"}, {"nom", "Diallo"}}}});
        auto e = ecole.ecran();
        EXPECT_EQ(essai::acces(*e)._filtre(), (std::map<QString, QString>{{"enseignant", "e2"}}));
        EXPECT_EQ(e->choix_enseignant->currentText(), "Moussa Diallo");
        EXPECT_EQ(essai::acces(*e)._choix_classe()->currentText(), "Toutes les classes");
        EXPECT_TRUE(sous_titre(*e).startsWith("Moussa Diallo · "));
    }
    {
        // No teacher in the profile (or not of this school): the first class in the chooser's order.
        Ecole ecole;
        ecole.banc.miroir->poser_profil(Json{{"enseignant", "e9"}});
        auto e = ecole.ecran();
        EXPECT_EQ(essai::acces(*e)._filtre(), (std::map<QString, QString>{{"classe", "c3"}}));
        EXPECT_EQ(essai::acces(*e)._choix_classe()->currentText(), "5e A");
        EXPECT_EQ(e->choix_enseignant->currentIndex(), 0);

        // A teacher chosen: the class chooser back on everybody, one redraw.
        const int avant = e->redessins;
        choisir(e->choix_enseignant, "e1");
        EXPECT_EQ(e->redessins, avant + 1);
        EXPECT_EQ(essai::acces(*e)._choix_classe()->currentIndex(), 0);
        EXPECT_EQ(essai::acces(*e)._filtre(), (std::map<QString, QString>{{"enseignant", "e1"}}));

        // A reload keeps a class still listed; the default choice is not made again.
        choisir(essai::acces(*e)._choix_classe(), "c1");
        EXPECT_EQ(e->choix_enseignant->currentIndex(), 0);
        ecole.appuyer_f5();
        EXPECT_EQ(essai::acces(*e)._choix_classe()->currentData().toString(), "c1");
        EXPECT_EQ(essai::acces(*e)._filtre(), (std::map<QString, QString>{{"classe", "c1"}}));

        // The class gone from the mirror: the chooser back on everybody, and the filter with it.
        ecole.banc.miroir->retirer("classes", {"c1"});
        ecole.appuyer_f5();
        EXPECT_EQ(essai::acces(*e)._choix_classe()->currentIndex(), 0);
        EXPECT_TRUE(essai::acces(*e)._filtre().empty());
        EXPECT_TRUE(sous_titre(*e).startsWith("toutes les classes · "));
        EXPECT_EQ(e->agenda->teinte_par, "classe");
    }
    {
        // A school without class: everybody.
        Ecole ecole(false);
        auto e = ecole.ecran();
        EXPECT_TRUE(essai::acces(*e)._filtre_pose());
        EXPECT_TRUE(essai::acces(*e)._filtre().empty());
        EXPECT_EQ(sous_titre(*e), "toutes les classes · 0 créneau par semaine · 0 h");
    }
}

TEST(EcranEmploi, PeriodesEtNavigation) {
    Ecole ecole(false);
    auto e = ecole.ecran();
    struct Cas {
        const char* mode;
        QDate reference;
        const char* libelle;
    };
    for (const Cas& c : {Cas{"jour", MERCREDI, "Mercredi 16 décembre 2026"},
                         Cas{"jour", QDate(2026, 12, 20), "Dimanche 20 décembre 2026"},
                         Cas{"semaine", QDate(2026, 12, 30), "Du 28 décembre au 2 janvier 2027"},
                         Cas{"semaine", QDate(2026, 7, 1), "Du 29 juin au 4 juillet 2026"},
                         Cas{"semaine", QDate(2026, 3, 1), "Du 23 au 28 février 2026"},
                         Cas{"mois", QDate(2026, 12, 5), "Décembre 2026"}}) {
        Ecole::mode(*e, c.mode);
        ecole.aller(*e, c.reference);
        EXPECT_EQ(e->periode->text(), QString::fromUtf8(c.libelle)) << c.libelle;
        EXPECT_EQ(e->agenda->mode, c.mode);
    }
    // Month steps land on the first day; switching the mode keeps the date.
    ecole.aller(*e, QDate(2026, 3, 31));
    Ecole::naviguer(*e, 1);
    EXPECT_EQ(e->reference, QDate(2026, 4, 1));
    ecole.aller(*e, QDate(2026, 1, 1));
    Ecole::naviguer(*e, -1);
    EXPECT_EQ(e->reference, QDate(2025, 12, 1));
    for (int i = 0; i < 12; ++i) Ecole::naviguer(*e, 1);
    EXPECT_EQ(e->reference, QDate(2026, 12, 1));
    Ecole::mode(*e, "semaine");
    EXPECT_EQ(e->reference, QDate(2026, 12, 1));
    Ecole::naviguer(*e, -1);
    EXPECT_EQ(e->reference, QDate(2026, 11, 24));
    Ecole::mode(*e, "jour");
    ecole.aller(*e, QDate(2026, 12, 31));
    Ecole::naviguer(*e, 1);
    EXPECT_EQ(e->reference, QDate(2027, 1, 1));
    // "Aujourd'hui" keeps the mode and takes the clock's day at the click.
    ecole.horloge.poser(essai_agenda::instant(MERCREDI.addDays(1), QTime(10, 0)));
    soutien::cliquer(e->bouton_aujourdhui);
    EXPECT_EQ(e->reference, MERCREDI.addDays(1));
    EXPECT_EQ(e->mode, "jour");
}

TEST(EcranEmploi, AnneeArchiveEtRechargement) {
    Ecole ecole(false);
    ecole.banc.poser("annees-scolaires", {Json{{"id", "an-1"}, {"libelle", "2025-2026"}, {"date_fin", "2026-07-31"}},
                                          Json{{"id", "an-2"}, {"libelle", "2026-2027"}, {"date_fin", "2027-07-31"}}});
    annees::AnneeRegardee ouverte;
    ouverte.libelle = "2026-2027";
    ouverte.ids = {"an-2"};
    ouverte.active = true;
    annees::AnneeRegardee archive;
    archive.libelle = "2025-2026";
    archive.ids = {"an-1"};
    // The open year viewed, as the workspace's year chooser sets it once the workspace is up.
    ecole.poste.ouvrir();
    ecole.client.annee = ouverte;
    auto e = ecole.ecran();
    EXPECT_EQ(e->reference, MERCREDI);
    EXPECT_FALSE(essai::acces(*e)._cale_sur_une_archive());
    // Navigated, then reloaded by a synchronisation: the week stays.
    Ecole::naviguer(*e, 1);
    ecole.appuyer_f5();
    EXPECT_EQ(e->reference, MERCREDI.addDays(7));

    // The year viewed, as the workspace's year chooser sets it, then read again (F5).
    ecole.client.annee = archive;
    ecole.appuyer_f5();
    EXPECT_EQ(e->reference, QDate(2026, 7, 31));
    EXPECT_TRUE(essai::acces(*e)._cale_sur_une_archive());
    EXPECT_EQ(e->periode->text(), "Du 27 juillet au 1 août 2026");

    ecole.client.annee = ouverte;
    ecole.appuyer_f5();
    EXPECT_EQ(e->reference, MERCREDI);
    EXPECT_FALSE(essai::acces(*e)._cale_sur_une_archive());
}

TEST(EcranEmploi, CoursMontresChangementsEtConges) {
    Ecole ecole;
    auto e = ecole.ecran();
    choisir(essai::acces(*e)._choix_classe(), "c1");
    const std::vector<Json>& cours = e->agenda->creneaux;
    // The cancelled Wednesday lesson stays, marked; the moved one shows on Thursday.
    const Json* annule = trouver(cours, "a4", "2026-12-16");
    ASSERT_TRUE(annule);
    EXPECT_EQ((*annule)["statut"], "annule");
    const Json* ajoute = trouver(cours, "ch2", "2026-12-17");
    ASSERT_TRUE(ajoute);
    EXPECT_EQ((*ajoute)["statut"], "ajoute");
    // The lesson moved to Thursday is dated, no weekly slot: counted apart, its hour not in the week's.
    EXPECT_EQ(sous_titre(*e), "6e A · 11 créneaux par semaine · 22 h · 1 cours daté · 2 changements sur la période");
    EXPECT_EQ(e->agenda->teinte_par, "matiere");
    // Wednesday alone: the cancelled lesson is one change, and neither a slot nor hours.
    Ecole::mode(*e, "jour");
    EXPECT_EQ(sous_titre(*e), "6e A · 1 créneau par semaine · 2 h · 1 changement sur la période");
    ASSERT_TRUE(trouver(e->agenda->creneaux, "a4", "2026-12-16"));
    Ecole::mode(*e, "semaine");
    annule = trouver(cours, "a4", "2026-12-16");  // the agenda holds the lessons of the new placing

    // The lower-school cycle's holiday closes Friday in the class view: nothing drawn there.
    ASSERT_EQ(e->agenda->conges.size(), 1u);
    e->agenda->resize(964, 650);
    essai_agenda::peindre(*e->agenda, 964);
    bool vendredi = false, mercredi_barre = false;
    for (const auto& b : e->agenda->blocs) {
        if (b.creneau->value("date", "") == "2026-12-18") vendredi = true;
        if (b.creneau == annule) mercredi_barre = true;
    }
    EXPECT_FALSE(vendredi);
    EXPECT_TRUE(mercredi_barre);

    // The substitute sees the replacement; the replaced teacher sees it changed too.
    choisir(e->choix_enseignant, "e1");
    EXPECT_TRUE(e->agenda->conges.empty());
    const Json* remplace = trouver(e->agenda->creneaux, "b0", "2026-12-15");
    ASSERT_TRUE(remplace);
    EXPECT_EQ((*remplace)["statut"], "modifie");
    EXPECT_EQ((*remplace)["enseignant"], "e1");
    EXPECT_EQ(e->agenda->teinte_par, "classe");
    choisir(e->choix_enseignant, "e2");
    remplace = trouver(e->agenda->creneaux, "b0", "2026-12-15");
    ASSERT_TRUE(remplace);
    EXPECT_EQ((*remplace)["statut"], "modifie");
    EXPECT_EQ(sous_titre(*e), "Moussa Diallo · 2 créneaux par semaine · 3 h · 1 changement sur la période");
}

TEST(EcranEmploi, RangsHeuresEtHeuresIllisibles) {
    Ecole ecole;
    auto e = ecole.ecran();
    soutien::prendre(essai::acces(*e)._choix_classe(), 0, e->window());  // everybody
    // Ranks by level order, level name and class name: stable whatever week is shown.
    const QHash<QString, int> rangs{{"c1", 0}, {"c2", 1}, {"c3", 2}};
    EXPECT_EQ(e->agenda->rangs, rangs);
    Ecole::naviguer(*e, 1);
    Ecole::mode(*e, "mois");
    EXPECT_EQ(e->agenda->rangs, rangs);
    EXPECT_EQ(e->agenda->teinte_par, "classe");

    EXPECT_EQ(essai::Acces<EcranEmploiDuTemps>::_heures(
                  {essai_agenda::lecon("a", "08:00", "10:00"), essai_agenda::lecon("b", "10:00", "10:30")}),
              "2 h 30");
    EXPECT_EQ(essai::Acces<EcranEmploiDuTemps>::_heures({essai_agenda::lecon("a", "08:00", "08:50")}), "0 h 50");
    EXPECT_EQ(essai::Acces<EcranEmploiDuTemps>::_heures({}), "0 h");
    EXPECT_EQ(essai::Acces<EcranEmploiDuTemps>::_heures({essai_agenda::lecon("a", "10:00", "09:00")}), "-1 h");
    // A time that does not read counts no minute, as the agenda leaves the lesson out.
    EXPECT_EQ(essai::Acces<EcranEmploiDuTemps>::_heures(
                  {essai_agenda::lecon("a", "8h30", "10:00"), essai_agenda::lecon("b", "10:00", "11:30")}),
              "1 h 30");

    ecole.banc.poser("creneaux", {creneau("c3-1", "c3", "lundi", "8h30", "10:00", "e2", "m4"),
                                  creneau("c3-2", "c3", "mardi", "10:00", "11:30", "e2", "m4")});
    Ecole::mode(*e, "semaine");
    ecole.appuyer_f5();
    choisir(essai::acces(*e)._choix_classe(), "c3");
    EXPECT_EQ(sous_titre(*e), "5e A · 2 créneaux par semaine · 1 h 30");
}
