// The timetable screen's ways into the lesson change page and the slot form, on a mirror pulled
// from the demo instance: who may use them, the day an added lesson opens on, the slot form's
// prefilled values, one change page at a time, and the hand-over from the page to the slot form.
#include "banc.h"

#include "catalogue/ressources.h"
#include "soutien/acces/enseignant.h"
#include "soutien/acces/ressource.h"
#include "ui/agenda/outils.h"
#include "ui/enseignant/creneau.h"
#include "ui/enseignant/emploi.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/formulaire.h"

#include <QPushButton>

#include <functional>
#include <memory>

namespace {

using changement_tests::Banc;
using changement_tests::CHANGEMENTS;
using changement_tests::id_de;
using emploi::EcranEmploiDuTemps;
using emploi_souple::PageChangement;

// The screen over the bench's mirror and queue, its clock on a given day at 10:00.
struct Ecran {
    Banc& banc;
    soutien::HorlogeFactice horloge;
    std::unique_ptr<EcranEmploiDuTemps> e;

    Ecran(Banc& b, const QDate& aujourdhui, std::optional<QSet<QString>> droits = std::nullopt)
        : banc(b),
          horloge(essai_agenda::instant(aujourdhui, QTime(10, 0))) {
        emploi::poser_l_horloge(&horloge);
        e = std::make_unique<EcranEmploiDuTemps>(&b.client, nullptr, nullptr);
        e->miroir = &b.miroir;
        e->file = &b.file;
        e->droits = std::move(droits);
        e->resize(1280, 800);
        e->charger();
    }
    ~Ecran() {
        e.reset();
        emploi::poser_l_horloge(nullptr);
    }
    EcranEmploiDuTemps* operator->() const { return e.get(); }
};

// The value a form shows for a key of the slots' catalogue entry, as text.
QString valeur(formulaire::FormulaireRessource* f, const QString& cle) {
    for (const ressources::Champ& c : f->ressource.champs)
        if (c.cle == cle) return valeurs::texte_ou_vide(essai::acces(f)._lire_valeur(c));
    return QStringLiteral("<absent>");
}

// A point inside the first day column of the grid, at its first hour.
QPointF dans_la_grille() {
    return {calendrier::LARGEUR_HEURES + 20.0, calendrier::HAUTEUR_ENTETE + calendrier::HAUTEUR_HEURE / 2.0};
}

}  // namespace

TEST(EntreesEmploi, LeDroitDeChangerOuvreOuFermeLesEntrees) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    // A cancelled lesson of the school, as the agenda hands it over.
    const Json annule{{"id", "s-maths"},
                      {"creneau", "s-maths"},
                      {"statut", "annule"},
                      {"date", "2026-01-14"},
                      {"matiere_nom", "Mathématiques"},
                      {"motif", "grève"},
                      {"heure_debut", "08:00"},
                      {"heure_fin", "09:00"}};
    const Json prevu = b.lecon();
    ASSERT_EQ(id_de(prevu["statut"]), QStringLiteral("normal"));

    struct Cas {
        const char* nom;
        std::optional<QSet<QString>> droits;
        bool ouvert;
    };
    const Cas cas[] = {
        {"aucun droit connu", std::nullopt, true},
        {"la scolarité", QSet<QString>{QStringLiteral("scolarite"), QStringLiteral("eleves")}, true},
        {"sans la scolarité", QSet<QString>{QStringLiteral("eleves"), QStringLiteral("finances")}, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Ecran e(b, QDate(2026, 1, 14), c.droits);
        EXPECT_EQ(e->peut_changer(), c.ouvert);
        EXPECT_EQ(e->bouton_ajout->isHidden(), !c.ouvert);
        EXPECT_EQ(e->agenda->ecriture, c.ouvert);
        e->agenda->resize(1000, 800);
        const std::unique_ptr<widgets::MenuContextuel> menu(e->agenda->menu_pour(dans_la_grille()));
        EXPECT_EQ(menu != nullptr, c.ouvert) << "right-click menu on a cell";

        // A click on a cancelled lesson: the page for those who may change it, the reason otherwise.
        e->bandeau->poser(QString(), QStringLiteral("alerte"));
        Q_EMIT e->agenda->touche(annule);
        if (c.ouvert) {
            ASSERT_NE(e->page_changement.data(), nullptr);
            EXPECT_EQ(e->page_changement->jour, QDate(2026, 1, 14));
            EXPECT_TRUE(e->bandeau->texte().isEmpty());
        } else {
            EXPECT_EQ(e->page_changement.data(), nullptr);
            EXPECT_EQ(e->bandeau->texte(), QStringLiteral("Mathématiques le 2026-01-14 : Annulé — grève"));
            EXPECT_EQ(e->bandeau->ton, QStringLiteral("info"));
            // A lesson as planned has nothing to tell; the add button and "Nouveau" do nothing.
            e->bandeau->poser(QString(), QStringLiteral("alerte"));
            Q_EMIT e->agenda->touche(prevu);
            e->ajouter_un_cours();
            e->nouveau();
            Q_EMIT e->agenda->cree(QStringLiteral("lundi"), QStringLiteral("08:00"));
            EXPECT_TRUE(e->bandeau->texte().isEmpty());
            EXPECT_EQ(e->page_changement.data(), nullptr);
            EXPECT_EQ(e->formulaire_ouvert(), nullptr);
        }
    }
}

TEST(EntreesEmploi, UnCoursAjouteSOuvreSurLeBonJour) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    const QString classe = id_de(b.creneau["classe"]);
    struct Cas {
        const char* nom;
        QDate aujourdhui;
        QString mode;
        QDate reference;
        bool avec_classe;
        QDate attendu;
    };
    // Wednesday, January 14, 2026; its week runs from Monday 12 to Saturday 17.
    const Cas cas[] = {
        {"aujourd'hui dans la semaine vue", QDate(2026, 1, 14), "semaine", QDate(2026, 1, 16), true,
         QDate(2026, 1, 14)},
        {"samedi, dernier jour montré", QDate(2026, 1, 17), "semaine", QDate(2026, 1, 12), false, QDate(2026, 1, 17)},
        {"une autre semaine: son lundi", QDate(2026, 1, 14), "semaine", QDate(2026, 1, 22), false, QDate(2026, 1, 19)},
        {"un dimanche sur sa semaine: le lundi", QDate(2026, 1, 18), "semaine", QDate(2026, 1, 18), false,
         QDate(2026, 1, 12)},
        {"vue du jour: ce jour", QDate(2026, 1, 14), "jour", QDate(2026, 1, 20), true, QDate(2026, 1, 20)},
        {"vue du mois: la référence", QDate(2026, 1, 14), "mois", QDate(2026, 2, 9), false, QDate(2026, 2, 9)},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Ecran e(b, c.aujourdhui);
        essai::acces(e.e.get())._changer_mode(c.mode);
        essai::acces(e.e.get())._aller(c.reference);
        if (c.avec_classe)
            essai::acces(e.e.get())._filtre() = {{QStringLiteral("classe"), classe}};
        else
            essai::acces(e.e.get())._filtre() = {{QStringLiteral("enseignant"), id_de(b.creneau["enseignant"])}};
        e->bouton_ajout->click();
        ASSERT_NE(e->page_changement.data(), nullptr);
        EXPECT_EQ(e->page_changement->jour, c.attendu);
        EXPECT_EQ(e->page_changement->titre->text(),
                  QStringLiteral("Ajouter un cours le ") + emploi_souple::date_longue(c.attendu));
        // The class of the view is proposed; under a teacher filter, the first class of the list.
        ASSERT_NE(e->page_changement->classe_ajout, nullptr);
        EXPECT_EQ(e->page_changement->classe,
                  c.avec_classe ? classe : e->page_changement->classe_ajout->itemData(0).toString());
        EXPECT_FALSE(e->page_changement->classe.isEmpty());
    }

    // The right-click entry names its day and hour.
    Ecran e(b, QDate(2026, 1, 14));
    Q_EMIT e->agenda->ajoute(QStringLiteral("2026-01-15"), QStringLiteral("14:00"));
    ASSERT_NE(e->page_changement.data(), nullptr);
    EXPECT_EQ(e->page_changement->jour, QDate(2026, 1, 15));
    EXPECT_EQ(essai::acces(*e->page_changement)._heure_ajout(), QStringLiteral("14:00"));
}

TEST(EntreesEmploi, UnNouveauCreneauEstPrerempli) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    const QString classe = id_de(b.creneau["classe"]);
    const QString enseignant = id_de(b.creneau["enseignant"]);
    struct Cas {
        const char* nom;
        std::function<void(EcranEmploiDuTemps&)> geste;
        QString jour, debut, fin;
        // Not checked when none: the form's own choice stands.
        std::optional<QString> classe, enseignant;
    };
    const Cas cas[] = {
        {"Nouveau dans le mois",
         [](EcranEmploiDuTemps& e) {
             essai::acces(e)._filtre().clear();
             essai::acces(e)._changer_mode(QStringLiteral("mois"));
             essai::acces(e)._aller(QDate(2026, 1, 22));
             e.nouveau();
         },
         "lundi", "08:00", "09:00", std::nullopt, std::nullopt},
        {"Nouveau dans la semaine d'un mercredi, une classe vue",
         [&](EcranEmploiDuTemps& e) {
             essai::acces(e)._aller(QDate(2026, 1, 14));
             essai::acces(e)._filtre() = {{QStringLiteral("classe"), classe}};
             e.nouveau();
         },
         "mercredi", "08:00", "09:00", classe, std::nullopt},
        {"Nouveau un dimanche",
         [](EcranEmploiDuTemps& e) {
             essai::acces(e)._filtre().clear();
             essai::acces(e)._changer_mode(QStringLiteral("jour"));
             essai::acces(e)._aller(QDate(2026, 1, 18));
             e.nouveau();
         },
         "lundi", "08:00", "09:00", std::nullopt, std::nullopt},
        {"double clic sur la case de 23:00, un enseignant vu",
         [&](EcranEmploiDuTemps& e) {
             essai::acces(e)._filtre() = {{QStringLiteral("enseignant"), enseignant}};
             Q_EMIT e.agenda->cree(QStringLiteral("vendredi"), QStringLiteral("23:00"));
         },
         "vendredi", "23:00", "23:00", std::nullopt, enseignant},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Ecran e(b, QDate(2026, 1, 14));
        c.geste(*e.e);
        auto* f = dynamic_cast<emploi_souple::FormulaireCreneau*>(e->formulaire_ouvert());
        ASSERT_NE(f, nullptr) << "the slot form";
        EXPECT_TRUE(f->ligne.is_null()) << "a new slot";
        EXPECT_EQ(valeur(f, QStringLiteral("jour")), c.jour);
        EXPECT_EQ(valeur(f, QStringLiteral("heure_debut")).left(5), c.debut);
        EXPECT_EQ(valeur(f, QStringLiteral("heure_fin")).left(5), c.fin);
        if (c.classe) EXPECT_EQ(valeur(f, QStringLiteral("classe")), *c.classe);
        if (c.enseignant) EXPECT_EQ(valeur(f, QStringLiteral("enseignant")), *c.enseignant);
    }

    // A row another screen asks to open keeps the resource screen's road: its own form.
    Ecran e(b, QDate(2026, 1, 14));
    e->nouveau(QVariantMap{{QStringLiteral("_ouvrir"), id_de(b.creneau["id"])}});
    auto* f = dynamic_cast<emploi_souple::FormulaireCreneau*>(e->formulaire_ouvert());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(id_de(f->ligne["id"]), id_de(b.creneau["id"]));
}

TEST(EntreesEmploi, UneSeulePageEtSaFin) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    const Json lecon = b.lecon();
    Ecran e(b, b.jour());
    const int redessins = e->redessins;

    // A second page closes the first, without a question and without a reload.
    Q_EMIT e->agenda->touche(lecon);
    QPointer<PageChangement> premiere = e->page_changement;
    ASSERT_NE(premiere.data(), nullptr);
    EXPECT_EQ(premiere->parent(), e.e.get());
    EXPECT_FALSE(premiere->est_finie());
    e->bouton_ajout->click();
    ASSERT_NE(e->page_changement.data(), nullptr);
    EXPECT_NE(e->page_changement.data(), premiere.data());
    EXPECT_TRUE(!premiere || premiere->est_finie());
    EXPECT_FALSE(e->page_changement->est_finie());
    EXPECT_EQ(e->redessins, redessins);

    // A gesture kept offline: the network state, a reload from the mirror and the offline sentence.
    std::vector<std::pair<bool, QString>> reseau;
    QObject::connect(e.e.get(), &ecran::EcranMetier::reseau,
                     [&](bool en_ligne, const QString& detail) { reseau.emplace_back(en_ligne, detail); });
    Q_EMIT e->page_changement->fait(emploi_souple::HORS_LIGNE, true);
    ASSERT_EQ(reseau.size(), 1u);
    EXPECT_FALSE(reseau[0].first);
    EXPECT_EQ(reseau[0].second, QStringLiteral("gardé sur ce poste"));
    EXPECT_GT(e->redessins, redessins);
    EXPECT_EQ(e->bandeau->texte(), emploi_souple::HORS_LIGNE);
    EXPECT_EQ(e->bandeau->ton, QStringLiteral("alerte"));
    Q_EMIT e->page_changement->fait(QStringLiteral("Changement retiré."), false);
    ASSERT_EQ(reseau.size(), 2u);
    EXPECT_TRUE(reseau[1].first);
    EXPECT_TRUE(reseau[1].second.isEmpty());
    EXPECT_EQ(e->bandeau->ton, QStringLiteral("info"));
}

TEST(EntreesEmploi, LeBoutonDuCreneauPasseLaMainAuFormulaire) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    Ecran e(b, b.jour());
    const QString id = id_de(b.creneau["id"]);

    Q_EMIT e->agenda->touche(b.lecon());
    QPointer<PageChangement> page = e->page_changement;
    ASSERT_NE(page.data(), nullptr);
    ASSERT_NE(page->bouton_creneau, nullptr);
    int rejetee = 0;
    QObject::connect(page.data(), &modale::Page::rejected, [&] { ++rejetee; });
    page->bouton_creneau->click();
    EXPECT_EQ(rejetee, 1);
    EXPECT_TRUE(!page || page->est_finie());
    auto* f = dynamic_cast<emploi_souple::FormulaireCreneau*>(e->formulaire_ouvert());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(id_de(f->ligne["id"]), id) << "the slot form on that slot, in edit mode";
    EXPECT_EQ(e->courant, id);
    f->reject();

    // A double click on the lesson opens the slot form too, never the change page.
    Q_EMIT e->agenda->ouvre(b.lecon());
    EXPECT_EQ(e->page_changement.data(), page.data());
    f = dynamic_cast<emploi_souple::FormulaireCreneau*>(e->formulaire_ouvert());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(id_de(f->ligne["id"]), id);
    f->reject();

    // A slot the mirror does not hold: the page still gives way, no form opens.
    Q_EMIT e->agenda->touche(b.lecon());
    QPointer<PageChangement> seconde = e->page_changement;
    ASSERT_NE(seconde.data(), nullptr);
    Q_EMIT seconde->modifier_le_creneau(QStringLiteral("creneau-absent"));
    EXPECT_TRUE(!seconde || seconde->est_finie());
    EXPECT_EQ(e->formulaire_ouvert(), nullptr);

    // A lesson added on one day has no slot: a double click opens its change page.
    Json ajoute = b.lecon();
    ajoute["statut"] = "ajoute";
    ajoute["creneau"] = "";
    ajoute["id"] = "ajout-1";
    Q_EMIT e->agenda->ouvre(ajoute);
    ASSERT_NE(e->page_changement.data(), nullptr);
    EXPECT_NE(e->page_changement.data(), seconde.data());
    EXPECT_EQ(e->formulaire_ouvert(), nullptr);
}
