// CTest label: changement
// The timetable screen's ways into the lesson change page and the slot form, the screen opened
// from a workspace on a mirror pulled from the demo instance: who may use them, the day an added
// lesson opens on, the slot form's prefilled values, one change page at a time, and the hand-over
// from the page to the slot form. Lessons clicked and double-clicked, cells right-clicked, the
// view's mode, day and viewed class or teacher set by its buttons and choosers.
#include "changement_banc.h"

#include "catalogue/ressources.h"
#include "outils.h"
#include "soutien/acces/enseignant.h"
#include "soutien/acces/ressource.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_sur_miroir.h"
#include "soutien/selecteur_clavier.h"
#include "ui/enseignant/creneau.h"
#include "ui/enseignant/emploi.h"
#include "ui/kit/modale.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/formulaire.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using calendrier::Agenda;
using changement_tests::Banc;
using changement_tests::CHANGEMENTS;
using changement_tests::id_de;
using emploi::EcranEmploiDuTemps;
using emploi_souple::PageChangement;

// The workspace of a workstation on a mirror pulled from the bench's instance, its menu listing
// the timetable, the timetable opened from its panel, the clock on a given day at 10:00.
// `droits`: the rights its kept profile names (none known when absent), the workstation then
// without network; `en_ligne`: signed in to the instance instead, the account's own profile.
struct Ecran {
    Banc& banc;
    QDate aujourdhui;
    soutien::HorlogeFactice horloge;
    soutien::EspaceSurMiroir poste;
    EcranEmploiDuTemps* e = nullptr;

    Ecran(Banc& b, const QDate& jour, std::optional<QSet<QString>> droits = std::nullopt, bool en_ligne = false)
        : banc(b),
          aujourdhui(jour),
          horloge(essai_agenda::instant(jour, QTime(10, 0))),
          poste({QStringLiteral("accueil"), QStringLiteral("emploi_du_temps")}, en_ligne ? &b.client : nullptr) {
        emploi::poser_l_horloge(&horloge);
        poste.capacites.ressources << QStringLiteral("creneaux");
        if (droits) {
            Json profil = soutien::profil_de_menu({QStringLiteral("accueil"), QStringLiteral("emploi_du_temps")});
            profil["droits_effectifs"] = Json::array();
            for (const QString& d : *droits) profil["droits_effectifs"].push_back(d.toStdString());
            poste.cache.poser(poste.client->racine(), QStringLiteral("/moi/"), profil);
        }
        b.tirer(poste.miroir.get());
        e = poste.ouvrir_le_code<EcranEmploiDuTemps>(QStringLiteral("emploi_du_temps"));
        // The write queue as the window hands it to the screens, without the workspace's own
        // synchronisation running beside the test.
        if (e) e->file = &b.file;
    }
    ~Ecran() {
        poste.espace.reset();
        emploi::poser_l_horloge(nullptr);
    }
    EcranEmploiDuTemps* operator->() const { return e; }
    Agenda& agenda() const { return *e->agenda; }

    // The button of that mode clicked.
    void mode(const QString& code) const {
        for (const auto& [c, b] : e->boutons_mode)
            if (c == code) soutien::cliquer(b);
    }
    // The view on `jour`: the clock there (no person sets it), « Aujourd'hui » clicked, the clock
    // back on today.
    void aller(const QDate& jour) {
        horloge.poser(essai_agenda::instant(jour, QTime(10, 0)));
        soutien::cliquer(e->bouton_aujourdhui);
        horloge.poser(essai_agenda::instant(aujourdhui, QTime(10, 0)));
    }
    // The entry of that value taken from a chooser by the keyboard ("" for everybody).
    void choisir(selecteur::Selecteur* choix, const QString& donnee) const {
        const int i = donnee.isEmpty() ? 0 : choix->findData(donnee);
        ASSERT_GE(i, 0) << donnee.toStdString();
        soutien::prendre(choix, i, poste.espace.get());
    }
    void classe(const QString& id) const { choisir(essai::acces(*e)._choix_classe(), id); }
    void enseignant(const QString& id) const { choisir(e->choix_enseignant, id); }
    // A key where the workspace takes it.
    void touche(Qt::Key cle, Qt::KeyboardModifiers m = Qt::NoModifier) { poste.touche(cle, m); }

    // The middle of the first block drawn for a lesson `voulu` accepts, none when none is drawn.
    std::optional<QPoint> bloc(const std::function<bool(const Json&)>& voulu) const {
        QApplication::processEvents();
        if (agenda().blocs.empty()) agenda().repaint();
        for (const auto& b : agenda().blocs)
            if (voulu(*b.creneau)) return b.cadre.center().toPoint();
        return std::nullopt;
    }
    // A point of the grid's cell of `jour` at `heure` that no lesson covers.
    std::optional<QPoint> case_de(const QDate& jour, const QString& heure) const {
        QApplication::processEvents();
        if (agenda().blocs.empty()) agenda().repaint();
        for (int y = 0; y < agenda().height(); y += 4)
            for (int x = 0; x < agenda().width(); x += 6) {
                const QPointF p(x, y);
                const auto c = agenda().case_sous(p);
                if (!c || c->first != jour || c->second != heure) continue;
                const bool couvert = std::any_of(agenda().blocs.begin(), agenda().blocs.end(),
                                                 [&](const calendrier::Bloc& b) { return b.cadre.contains(p); });
                if (!couvert) return QPoint(x, y);
            }
        return std::nullopt;
    }
    // A click on a lesson, then the double-click delay waited out: true when the agenda took it.
    bool toucher(const QPoint& ou) const {
        QSignalSpy touches(&agenda(), &Agenda::touche);
        soutien::cliquer(&agenda(), ou);
        return touches.wait(20000);
    }
    void double_cliquer(const QPoint& ou) const {
        QTest::mouseDClick(&agenda(), Qt::LeftButton, Qt::NoModifier, ou);
        QApplication::processEvents();
    }
    // The menu a right click at `ou` opens, none when it opens none.
    widgets::MenuContextuel* clic_droit(const QPoint& ou) const {
        QContextMenuEvent clic(QContextMenuEvent::Mouse, ou, agenda().mapToGlobal(ou));
        QApplication::sendEvent(&agenda(), &clic);
        return agenda().dernier_menu.data();
    }
};

// The value a form shows for a key of the slots' catalogue entry, as text.
QString valeur(formulaire::FormulaireRessource* f, const QString& cle) {
    for (const ressources::Champ& c : f->ressource.champs)
        if (c.cle == cle) return valeurs::texte_ou_vide(essai::acces(f)._lire_valeur(c));
    return QStringLiteral("<absent>");
}

// The body of a lesson of the bench's slot's class, subject and teacher added on `jour`.
Json ajout(const Banc& b, const QDate& jour, const char* debut, const char* fin) {
    return Json{{"classe", b.creneau["classe"]},
                {"date", jour.toString(Qt::ISODate).toStdString()},
                {"nature", "ajoute"},
                {"scenario", "rattrapage"},
                {"matiere", b.creneau["matiere"]},
                {"enseignant", b.creneau["enseignant"]},
                {"heure_debut", debut},
                {"heure_fin", fin},
                {"salle", ""},
                {"motif", "Rattrapage"}};
}

// Whether a dated lesson is the bench's slot on a day.
std::function<bool(const Json&)> lecon_du(const Banc& b, const QDate& jour) {
    const QString id = id_de(b.creneau["id"]);
    return [id, jour](const Json& c) {
        return id_de(c["creneau"]) == id && id_de(c["date"]).left(10) == jour.toString(Qt::ISODate);
    };
}

}  // namespace

TEST(EntreesEmploi, LeDroitDeChangerOuvreOuFermeLesEntrees) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    // The bench's lesson cancelled on its day, as the office would have done it.
    ASSERT_EQ(b.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/changements-edt/"),
                        b.annulation(QStringLiteral("grève")))
                  .statut,
              201);
    b.tirer();
    const Json annule = b.lecon();
    ASSERT_EQ(id_de(annule["statut"]), QStringLiteral("annule"));
    const QString classe = id_de(b.creneau["classe"]);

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
        Ecran e(b, b.jour(), c.droits);
        ASSERT_NE(e.e, nullptr);
        e.classe(classe);
        EXPECT_EQ(e->peut_changer(), c.ouvert);
        EXPECT_EQ(e->bouton_ajout->isHidden(), !c.ouvert);
        EXPECT_EQ(e->agenda->ecriture, c.ouvert);
        const std::optional<QPoint> vide = e.case_de(b.jour(), QStringLiteral("07:00"));
        ASSERT_TRUE(vide);
        EXPECT_EQ(e.clic_droit(*vide) != nullptr, c.ouvert) << "right-click menu on a cell";

        if (!c.ouvert) {
            // A lesson as planned has nothing to tell; Ctrl+N and a double click on a cell do nothing.
            const std::optional<QPoint> prevu =
                e.bloc([&](const Json& l) { return id_de(l["statut"]) == QStringLiteral("normal"); });
            ASSERT_TRUE(prevu) << "another lesson of the class that week";
            EXPECT_TRUE(e->bandeau->texte().isEmpty());
            EXPECT_TRUE(e.toucher(*prevu));
            e.touche(Qt::Key_N, Qt::ControlModifier);
            e.double_cliquer(*vide);
            EXPECT_TRUE(e->bandeau->texte().isEmpty());
            EXPECT_EQ(e->page_changement.data(), nullptr);
            EXPECT_EQ(e->formulaire_ouvert(), nullptr);
        }

        // A click on the cancelled lesson: the page for those who may change it, the reason otherwise
        // (the band put on an alert first, which only the program does, to see its tone change).
        e->bandeau->poser(QString(), QStringLiteral("alerte"));
        const std::optional<QPoint> sur_l_annule = e.bloc(lecon_du(b, b.jour()));
        ASSERT_TRUE(sur_l_annule);
        ASSERT_TRUE(e.toucher(*sur_l_annule));
        if (c.ouvert) {
            ASSERT_NE(e->page_changement.data(), nullptr);
            EXPECT_EQ(e->page_changement->jour, b.jour());
            EXPECT_TRUE(e->bandeau->texte().isEmpty());
        } else {
            EXPECT_EQ(e->page_changement.data(), nullptr);
            EXPECT_EQ(e->bandeau->texte(), id_de(annule["matiere_nom"]) + QStringLiteral(" le ") +
                                               b.jour().toString(Qt::ISODate) + QStringLiteral(" : Annulé — grève"));
            EXPECT_EQ(e->bandeau->ton, QStringLiteral("info"));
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
        ASSERT_NE(e.e, nullptr);
        e.mode(c.mode);
        e.aller(c.reference);
        if (c.avec_classe)
            e.classe(classe);
        else
            e.enseignant(id_de(b.creneau["enseignant"]));
        ASSERT_EQ(e->reference, c.reference);
        soutien::cliquer(e->bouton_ajout);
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
    ASSERT_NE(e.e, nullptr);
    const std::optional<QPoint> cellule = e.case_de(QDate(2026, 1, 15), QStringLiteral("14:00"));
    ASSERT_TRUE(cellule);
    widgets::MenuContextuel* menu = e.clic_droit(*cellule);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(soutien::prendre_dans_le_menu(menu, menu->entree(QStringLiteral("Un cours le 15 janvier")),
                                              e.agenda().mapToGlobal(*cellule)));
    ASSERT_NE(e->page_changement.data(), nullptr);
    EXPECT_EQ(e->page_changement->jour, QDate(2026, 1, 15));
    EXPECT_EQ(essai::acces(*e->page_changement)._heure_ajout(), QStringLiteral("14:00"));
}

TEST(EntreesEmploi, UnNouveauCreneauEstPrerempli) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    const QString classe = id_de(b.creneau["classe"]);
    const QString enseignant = id_de(b.creneau["enseignant"]);
    // A late lesson of the teacher on Saturday, January 17: the grid then reaches its 23:00 cells.
    ASSERT_EQ(b.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/changements-edt/"),
                        ajout(b, QDate(2026, 1, 17), "22:00", "23:30"))
                  .statut,
              201);
    struct Cas {
        const char* nom;
        std::function<void(Ecran&)> geste;
        QString jour, debut, fin;
        // Not checked when none: the form's own choice stands.
        std::optional<QString> classe, enseignant;
    };
    const Cas cas[] = {
        {"Nouveau dans le mois",
         [](Ecran& e) {
             e.classe(QString());
             e.mode(QStringLiteral("mois"));
             e.aller(QDate(2026, 1, 22));
             e.touche(Qt::Key_N, Qt::ControlModifier);
         },
         "lundi", "08:00", "09:00", std::nullopt, std::nullopt},
        {"Nouveau dans la semaine d'un mercredi, une classe vue",
         [&](Ecran& e) {
             e.aller(QDate(2026, 1, 14));
             e.classe(classe);
             e.touche(Qt::Key_N, Qt::ControlModifier);
         },
         "mercredi", "08:00", "09:00", classe, std::nullopt},
        {"Nouveau un dimanche",
         [](Ecran& e) {
             e.classe(QString());
             e.mode(QStringLiteral("jour"));
             e.aller(QDate(2026, 1, 18));
             e.touche(Qt::Key_N, Qt::ControlModifier);
         },
         "lundi", "08:00", "09:00", std::nullopt, std::nullopt},
        {"double clic sur la case de 23:00, un enseignant vu",
         [&](Ecran& e) {
             e.enseignant(enseignant);
             const std::optional<QPoint> ou = e.case_de(QDate(2026, 1, 16), QStringLiteral("23:00"));
             ASSERT_TRUE(ou) << "the last cell of Friday";
             e.double_cliquer(*ou);
         },
         "vendredi", "23:00", "23:00", std::nullopt, enseignant},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Ecran e(b, QDate(2026, 1, 14));
        ASSERT_NE(e.e, nullptr);
        c.geste(e);
        auto* f = dynamic_cast<emploi_souple::FormulaireCreneau*>(e->formulaire_ouvert());
        ASSERT_NE(f, nullptr) << "the slot form";
        EXPECT_TRUE(f->ligne.is_null()) << "a new slot";
        EXPECT_EQ(valeur(f, QStringLiteral("jour")), c.jour);
        EXPECT_EQ(valeur(f, QStringLiteral("heure_debut")).left(5), c.debut);
        EXPECT_EQ(valeur(f, QStringLiteral("heure_fin")).left(5), c.fin);
        if (c.classe) {
            EXPECT_EQ(valeur(f, QStringLiteral("classe")), *c.classe);
        }
        if (c.enseignant) {
            EXPECT_EQ(valeur(f, QStringLiteral("enseignant")), *c.enseignant);
        }
    }

    // A row another screen asks to open keeps the resource screen's road: its own form. That
    // request is handed over by the program (no gesture on this workspace sends it to the timetable).
    Ecran e(b, QDate(2026, 1, 14));
    ASSERT_NE(e.e, nullptr);
    e->nouveau(QVariantMap{{QStringLiteral("_ouvrir"), id_de(b.creneau["id"])}});
    auto* f = dynamic_cast<emploi_souple::FormulaireCreneau*>(e->formulaire_ouvert());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(id_de(f->ligne["id"]), id_de(b.creneau["id"]));
}

TEST(EntreesEmploi, UneSeulePageEtSaFin) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    Ecran e(b, b.jour(), std::nullopt, true);
    ASSERT_NE(e.e, nullptr);
    e.classe(id_de(b.creneau["classe"]));
    const int redessins = e->redessins;

    // A second page closes the first, without a question and without a reload: the first page
    // left by Alt+Left, « Ajouter un cours » clicked on the screen.
    const std::optional<QPoint> lecon = e.bloc(lecon_du(b, b.jour()));
    ASSERT_TRUE(lecon);
    ASSERT_TRUE(e.toucher(*lecon));
    QPointer<PageChangement> premiere = e->page_changement;
    ASSERT_NE(premiere.data(), nullptr);
    EXPECT_EQ(premiere->origine.data(), e.e);
    EXPECT_FALSE(premiere->est_finie());
    e.touche(Qt::Key_Left, Qt::AltModifier);
    ASSERT_EQ(e.poste.espace->pages->currentWidget(), e.e);
    soutien::cliquer(e->bouton_ajout);
    ASSERT_NE(e->page_changement.data(), nullptr);
    EXPECT_NE(e->page_changement.data(), premiere.data());
    EXPECT_TRUE(!premiere || premiere->est_finie());
    EXPECT_FALSE(e->page_changement->est_finie());
    EXPECT_EQ(e->redessins, redessins);
    e.touche(Qt::Key_Escape);

    // A gesture written: the network state, a reload from the mirror and the page's sentence; a
    // gesture kept offline: the network down, the offline sentence.
    std::vector<std::pair<bool, QString>> reseau;
    QObject::connect(e.e, &ecran::EcranMetier::reseau,
                     [&](bool en_ligne, const QString& detail) { reseau.emplace_back(en_ligne, detail); });
    // The question a cancellation asks answered by a click on « Annuler ce cours ».
    int questions = 0;
    modale::GuichetTemporaire oui{modale::Guichet{.executer = [&](QDialog& d) {
        ++questions;
        d.show();
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Annuler ce cours")) QTest::mouseClick(b, Qt::LeftButton);
        return d.result();
    }}};
    const auto annuler = [&](const QPoint& ou, const QString& motif) {
        ASSERT_TRUE(e.toucher(ou));
        PageChangement* page = e->page_changement.data();
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->motif_annuler, nullptr);
        // The page opens with no change chosen: the cancellation is clicked.
        for (const auto& [cle, bouton] : page->scenarios)
            if (cle == QStringLiteral("annuler")) soutien::cliquer(bouton);
        ASSERT_EQ(page->scenario, QStringLiteral("annuler"));
        soutien::taper(page->motif_annuler, motif);
        const int avant = questions;
        soutien::cliquer(page->bouton_enregistrer);
        EXPECT_EQ(questions, avant + 1) << "a cancellation asks first";
        // The page ends as the answer comes; what follows reads what was sent.
        static_cast<void>(
            QTest::qWaitFor([&] { return !e->page_changement || e->page_changement->est_finie(); }, 10000));
    };
    annuler(*lecon, QStringLiteral("Grève"));
    ASSERT_EQ(reseau.size(), 1u);
    EXPECT_TRUE(reseau[0].first);
    EXPECT_TRUE(reseau[0].second.isEmpty());
    EXPECT_GT(e->redessins, redessins);
    EXPECT_EQ(e->bandeau->ton, QStringLiteral("info"));

    const std::optional<QPoint> autre = e.bloc(
        [&](const Json& l) { return id_de(l["statut"]) == QStringLiteral("normal") && !id_de(l["date"]).isEmpty(); });
    ASSERT_TRUE(autre) << "another lesson of the class that week";
    const int avant = e->redessins;
    b.instance.arreter();
    annuler(*autre, QStringLiteral("Sortie"));
    ASSERT_EQ(reseau.size(), 2u);
    EXPECT_FALSE(reseau[1].first);
    EXPECT_EQ(reseau[1].second, QStringLiteral("gardé sur ce poste"));
    EXPECT_GT(e->redessins, avant);
    EXPECT_EQ(e->bandeau->texte(), emploi_souple::HORS_LIGNE);
    EXPECT_EQ(e->bandeau->ton, QStringLiteral("alerte"));
}

TEST(EntreesEmploi, LeBoutonDuCreneauPasseLaMainAuFormulaire) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    // A lesson the office added that day, early in the morning.
    ASSERT_EQ(b.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/changements-edt/"),
                        ajout(b, b.jour(), "07:00", "07:45"))
                  .statut,
              201);
    b.tirer();
    Ecran e(b, b.jour());
    ASSERT_NE(e.e, nullptr);
    e.classe(id_de(b.creneau["classe"]));
    const QString id = id_de(b.creneau["id"]);
    const std::optional<QPoint> lecon = e.bloc(lecon_du(b, b.jour()));
    ASSERT_TRUE(lecon);

    ASSERT_TRUE(e.toucher(*lecon));
    QPointer<PageChangement> page = e->page_changement;
    ASSERT_NE(page.data(), nullptr);
    ASSERT_NE(page->bouton_creneau, nullptr);
    int rejetee = 0;
    QObject::connect(page.data(), &modale::Page::rejected, [&] { ++rejetee; });
    soutien::cliquer(page->bouton_creneau);
    EXPECT_EQ(rejetee, 1);
    EXPECT_TRUE(!page || page->est_finie());
    auto* f = dynamic_cast<emploi_souple::FormulaireCreneau*>(e->formulaire_ouvert());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(id_de(f->ligne["id"]), id) << "the slot form on that slot, in edit mode";
    EXPECT_EQ(e->courant, id);
    e.touche(Qt::Key_Escape);
    ASSERT_EQ(e->formulaire_ouvert(), nullptr);

    // A double click on the lesson opens the slot form too, never the change page.
    e.double_cliquer(*lecon);
    EXPECT_EQ(e->page_changement.data(), page.data());
    f = dynamic_cast<emploi_souple::FormulaireCreneau*>(e->formulaire_ouvert());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(id_de(f->ligne["id"]), id);
    e.touche(Qt::Key_Escape);
    ASSERT_EQ(e->formulaire_ouvert(), nullptr);

    // A slot gone from the mirror while its page is open (a synchronisation took it away, which no
    // person does from the screen): the page still gives way, no form opens.
    ASSERT_TRUE(e.toucher(*lecon));
    QPointer<PageChangement> seconde = e->page_changement;
    ASSERT_NE(seconde.data(), nullptr);
    ASSERT_NE(seconde->bouton_creneau, nullptr);
    e.poste.miroir->retirer(QStringLiteral("creneaux"), {id});
    soutien::cliquer(seconde->bouton_creneau);
    EXPECT_TRUE(!seconde || seconde->est_finie());
    EXPECT_EQ(e->formulaire_ouvert(), nullptr);

    // A lesson added on one day has no slot: a double click opens its change page.
    const std::optional<QPoint> ajoute =
        e.bloc([](const Json& l) { return id_de(l["statut"]) == QStringLiteral("ajoute"); });
    ASSERT_TRUE(ajoute);
    e.double_cliquer(*ajoute);
    ASSERT_NE(e->page_changement.data(), nullptr);
    EXPECT_NE(e->page_changement.data(), seconde.data());
    EXPECT_EQ(e->formulaire_ouvert(), nullptr);
}
