// CTest label: changement_suite
// Saving a lesson change against the demo instance: nothing written while something overlaps or
// is missing; online, the rows of a gesture sent in order, withdrawn when the instance refuses
// one of them (its reason in the banner, the page left open); the instance judging a day as the
// page does; offline, every write queued and the agenda showing it; from this week on, the weekly
// slot changed in place, or closed on the eve and followed by a new one, reopened when refused.
#include "changement_semaine_banc.h"

#include "outils.h"
#include "soutien/acces/enseignant.h"
#include "soutien/espace_sur_miroir.h"
#include "ui/enseignant/calendrier.h"
#include "ui/enseignant/creneau.h"
#include "ui/enseignant/emploi.h"
#include "ui/kit/enregistreur.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSignalSpy>
#include <QTimeEdit>

#include <functional>
#include <memory>

namespace {

using changement_suite::Banc;
using changement_suite::CHANGEMENTS;
using changement_suite::Fait;
using changement_suite::Garde;
using changement_suite::id_de;
using emploi_souple::PageChangement;

// Names the weekly slots both as the mirror's key and as the target of the instance's refusal
// switch; the request paths below spell the same word out.
const QString CRENEAUX = QStringLiteral("creneaux");

// The hours go to the page unchecked, which lets a case ask for an end before its start, such as
// 10:00 to 09:00.
void deplacer(PageChangement& p, const QDate& jour, QTime debut, QTime fin) {
    changement_suite::scenario(p, QStringLiteral("deplacer"));
    changement_suite::poser_deplacement(p, jour, debut, fin);
}

// The day a move proposes, evening hours: nobody has a lesson then.
void deplacer_le_soir(PageChangement& p) { deplacer(p, p.date_deplacer->date(), QTime(19, 0), QTime(20, 0)); }

// The cases share one bench but each opens its own page. The queue must be empty after each of
// them and the server's row count unchanged after the last, so a write let through by any case
// shows up.
TEST(Enregistrement, rien_n_est_ecrit_tant_que_quelque_chose_cloche) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    struct Cas {
        const char* nom;
        bool avec_file;
        std::function<void(PageChangement&)> remplir;
        // The banner expected, from the page once filled; its tone.
        std::function<QString(PageChangement&)> message;
        // A clash, an impossible time or a post without a queue shows as "erreur"; a choice still
        // to be made, such as the replacement, shows as "alerte".
        const char* ton;
    };
    // Rebuilds the banner from the conflicts the page itself holds, so the case does not depend on
    // the demo data's exact sentences. It has to run after the page is filled: before that the
    // list would not be the one being refused.
    const auto chevauche = [](PageChangement& p) {
        QStringList phrases;
        for (const auto& [cle, phrase] : p.conflits) phrases << phrase;
        return emploi_souple::CHEVAUCHEMENT + phrases.join(QLatin1Char(' '));
    };
    const Cas cas[] = {
        {"une fin avant le début", true,
         [](PageChangement& p) { deplacer(p, p.jour.addDays(1), QTime(10, 0), QTime(9, 0)); },
         [](PageChangement&) { return emploi_souple::CHEVAUCHEMENT + emploi_souple::FIN_AVANT_DEBUT; }, "erreur"},
        {"deux chevauchements, la semaine suivante aux mêmes heures", true,
         [&b](PageChangement& p) {
             // Seven days on is the same weekday, so at the slot's own hours the weekly lesson
             // stands in the way. At least two conflicts are required, otherwise the joining of
             // several phrases would go untested.
             deplacer(p, p.jour.addDays(7), emploi_souple::_qtime(b.creneau["heure_debut"]),
                      emploi_souple::_qtime(b.creneau["heure_fin"]));
             ASSERT_GE(p.conflits.size(), 2u);
             // The page's own text puts each phrase on its line, where the banner joins them with
             // spaces: two conflicts give one line break, three give two.
             EXPECT_EQ(p.conflits_texte->text().count(QLatin1Char('\n')), static_cast<int>(p.conflits.size()) - 1);
         },
         chevauche, "erreur"},
        {"personne pour remplacer", true,
         [](PageChangement& p) { changement_suite::scenario(p, QStringLiteral("remplacer")); },
         [](PageChangement&) { return QStringLiteral("Choisissez qui remplace."); }, "alerte"},
        {"un poste sans file", false, [](PageChangement& p) { deplacer_le_soir(p); },
         [](PageChangement&) { return emploi_souple::SANS_FILE; }, "erreur"},
    };
    const int sur_le_serveur = static_cast<int>(b.client.pages(QStringLiteral("/ressources/changements-edt/")).size());
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        emploi_souple::Contexte contexte = b.contexte();
        // The context is a fresh value for each case, so taking the queue out of it here does not
        // affect the cases that follow.
        if (!c.avec_file) contexte.file = nullptr;
        Garde g{new PageChangement(contexte, b.lecon())};
        Fait fait(g.page.data());
        c.remplir(*g.page);
        soutien::appuyer_sur(g->bouton_enregistrer);
        EXPECT_EQ(g->bandeau->texte(), c.message(*g.page));
        EXPECT_EQ(g->bandeau->ton, QString::fromLatin1(c.ton));
        EXPECT_FALSE(g->est_finie());
        EXPECT_TRUE(fait.recus.empty());
        EXPECT_EQ(b.file.nombre(), 0);
    }
    EXPECT_EQ(static_cast<int>(b.client.pages(QStringLiteral("/ressources/changements-edt/")).size()), sur_le_serveur);
}

TEST(Enregistrement, un_deplacement_en_ligne_envoie_ses_deux_lignes_dans_l_ordre) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    Garde g{new PageChangement(b.contexte(), b.lecon())};
    Fait fait(g.page.data());
    deplacer_le_soir(*g.page);
    // Read from the page before saving; the rows are then looked up on the server under this date
    // and under the lesson's own day.
    const QDate nouveau = g->date_deplacer->date();
    ASSERT_TRUE(g->conflits.empty());
    soutien::appuyer_sur(g->bouton_enregistrer);

    ASSERT_EQ(fait.recus.size(), 1u) << g->bandeau->texte().toStdString();
    // The second half of the pair tells how the gesture ended: false when the instance took the
    // rows, true when they wait in the queue, as in the offline tests below.
    EXPECT_EQ(fait.recus[0], std::make_pair(QStringLiteral("Cours déplacé : enregistré."), false));
    EXPECT_TRUE(g->est_finie());
    EXPECT_EQ(b.file.nombre(), 0);
    const std::vector<Json> annule = b.changements_du(b.jour());
    const std::vector<Json> ajoute = b.changements_du(nouveau);
    ASSERT_EQ(annule.size(), 1u);
    ASSERT_EQ(ajoute.size(), 1u);
    EXPECT_EQ(annule[0]["nature"], "annule");
    EXPECT_EQ(ajoute[0]["nature"], "ajoute");
    // The shared group is what ties the cancellation on the old day to the added lesson on the new
    // one.
    EXPECT_EQ(annule[0]["groupe"], ajoute[0]["groupe"]);
    // The stamps are compared as text, which follows time as long as both are written in the same
    // fixed-width form.
    EXPECT_LT(id_de(annule[0]["updated_at"]), id_de(ajoute[0]["updated_at"])) << "the cancellation goes first";
    // The mirror holds the server's rows.
    for (const Json& l : {annule[0], ajoute[0]}) {
        const auto garde = b.miroir.lire(CHANGEMENTS, id_de(l["id"]));
        ASSERT_TRUE(garde);
        // A row still waiting to be sent carries "_local", as the offline tests check. Its absence
        // shows that the mirror took the row the server answered with, not a local draft.
        EXPECT_FALSE((*garde).contains("_local"));
    }
}

TEST(Enregistrement, un_echange_refuse_a_sa_seconde_ligne_est_defait) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    Garde g{new PageChangement(b.contexte(), b.lecon())};
    Fait fait(g.page.data());
    changement_suite::scenario(*g.page, QStringLiteral("echanger"));
    // The first lesson of the week whose swap overlaps nothing either way: the page looks at the
    // other lesson's teacher at this lesson's time, the instance also at the other row's.
    const auto libre_la_bas = [&](const Json& a) {
        // Asks whether this lesson's teacher is free on the other lesson's day and hours. The
        // other lesson's slot is passed along because that lesson leaves its place in the swap and
        // must not count as an obstacle.
        return occurrences::conflits(g->creneaux_ecole, g->changements_ecole, *occurrences::jour_de(a["date"]),
                                     a["heure_debut"], a["heure_fin"], Json(), b.creneau["enseignant"], {},
                                     id_de(a["creneau"]))
            .empty();
    };
    // Choosing a row makes the page work out its conflicts, so each candidate is really selected
    // before it is judged. When none fits, the loop ends with the last row selected; the
    // assertions after it repeat both conditions to catch that.
    for (int i = 0; i < g->liste_echange->count(); ++i) {
        soutien::prendre_la_ligne(g->liste_echange, i);
        const auto a = essai::acces(g.page.data())._autre_de_l_echange();
        if (a && g->conflits.empty() && libre_la_bas(*a)) break;
    }
    const auto autre = essai::acces(g.page.data())._autre_de_l_echange();
    ASSERT_TRUE(autre);
    ASSERT_TRUE(g->conflits.empty());
    ASSERT_TRUE(libre_la_bas(*autre));
    const QDate son_jour = *occurrences::jour_de((*autre)["date"]);

    // The count starts here and covers this resource alone: the first row of the swap is accepted
    // and the second refused, which leaves one row on the server for the page to take back.
    b.instance.refuser_l_ecriture(CHANGEMENTS, 2, QStringLiteral("Refus d'essai : la seconde ligne."));
    soutien::appuyer_sur(g->bouton_enregistrer);
    EXPECT_EQ(g->bandeau->texte(), QStringLiteral("L'établissement a répondu : Refus d'essai : la seconde ligne."));
    EXPECT_EQ(g->bandeau->ton, QStringLiteral("erreur"));
    EXPECT_FALSE(g->est_finie());
    EXPECT_TRUE(fait.recus.empty());
    EXPECT_TRUE(b.changements_du(b.jour()).empty()) << "the first row, sent, is deleted again";
    EXPECT_TRUE(b.changements_du(son_jour).empty());
    // Searches the whole mirror by scenario, so a row left behind on a day other than the two just
    // checked is found as well.
    for (const Json& l : b.miroir.lister(CHANGEMENTS))
        EXPECT_NE(id_de(l["scenario"]), QStringLiteral("echange")) << "no row of the gesture left in the mirror";
    EXPECT_EQ(b.file.nombre(), 0);

    // Pressed again: a fresh pass, which goes through.
    soutien::appuyer_sur(g->bouton_enregistrer);
    // The refusal is spent after one use, so the same page with the same choice can now succeed
    // without being filled again.
    ASSERT_EQ(fait.recus.size(), 1u) << g->bandeau->texte().toStdString();
    EXPECT_EQ(fait.recus[0], std::make_pair(QStringLiteral("Échange de deux cours : enregistré."), false));
    const std::vector<Json> ici = b.changements_du(b.jour());
    const std::vector<Json> la = b.changements_du(son_jour);
    // When both lessons fall on the same day, the two lists hold the same two rows, so the second
    // is left out: 2 + 0. On different days each holds one: 1 + 1. The group comparison below
    // picks its second row by the same rule.
    ASSERT_EQ(ici.size() + (son_jour == b.jour() ? 0u : la.size()), 2u);
    EXPECT_EQ(ici[0]["groupe"], (son_jour == b.jour() ? ici[1] : la[0])["groupe"]);
}

TEST(Enregistrement, l_etablissement_juge_le_jour_comme_la_page) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    Garde g{new PageChangement(b.contexte(), b.lecon())};
    deplacer_le_soir(*g.page);
    const QDate nouveau = g->date_deplacer->date();
    // The page found the evening free from what it had read. The lesson posted next goes straight
    // to the instance, so the two disagree from then on, which the last part of the test relies
    // on.
    ASSERT_TRUE(g->conflits.empty());

    // Meanwhile another workstation adds a lesson to the class that evening.
    const Json ailleurs{{"id", "ajout-d-ailleurs"},
                        {"classe", b.creneau["classe"]},
                        {"date", nouveau.toString(Qt::ISODate).toStdString()},
                        {"nature", "ajoute"},
                        {"scenario", "rattrapage"},
                        {"matiere", b.creneau["matiere"]},
                        {"heure_debut", "18:30"},
                        {"heure_fin", "19:30"},
                        {"salle", ""}};
    ASSERT_EQ(b.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/changements-edt/"), ailleurs).statut, 201);
    // The instance's sentence is the rule's, word for word.
    const QString classe_nom =
        id_de(b.miroir.lire(QStringLiteral("classes"), id_de(b.creneau["classe"])).value_or(Json())["nom"]);
    // The sentence gives the hours of the lesson already in place, 18:30 to 19:30, not those of
    // the row being posted.
    const QString phrase = classe_nom + QStringLiteral(" a déjà cours de 18:30 à 19:30.");
    Json double_ = ailleurs;
    // The copy has its own id and takes the hours of the page's move. From 19:00 to 20:00 it
    // shares half an hour with the lesson of 18:30 to 19:30.
    double_["id"] = "ajout-en-double";
    double_["heure_debut"] = "19:00";
    double_["heure_fin"] = "20:00";
    const auto refus = b.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/changements-edt/"), double_);
    EXPECT_EQ(refus.statut, 400);
    // The heading is trimmed and one space added, so exactly one separates it from the phrase
    // whatever the constant ends with.
    EXPECT_EQ(refus.json["detail"], json::utf8(emploi_souple::CHEVAUCHEMENT.trimmed() + QLatin1Char(' ') + phrase));
    EXPECT_EQ(refus.json["message"], refus.json["detail"]);
    // The field error hangs on the start hour alone and holds the bare phrase, without the heading
    // that "detail" puts before it.
    EXPECT_EQ(refus.json["champs"], (Json{{"heure_debut", json::utf8(phrase)}}));
    // A modified lesson is judged as it would take place: its slot's lesson with the row's fields,
    // the slot itself set aside.
    Json du_jour = ailleurs;
    du_jour["id"] = "ajout-du-jour";
    du_jour["date"] = b.jour().toString(Qt::ISODate).toStdString();
    du_jour["heure_debut"] = "19:30";
    du_jour["heure_fin"] = "20:30";
    ASSERT_EQ(b.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/changements-edt/"), du_jour).statut, 201);
    // The row names its slot and moves it to 19:00 on its own day, where the lesson just added
    // runs from 19:30 to 20:30: they meet from 19:30 to 20:00. The refusal must quote that added
    // lesson and not the slot being moved.
    const Json modifie{{"id", "deplace-le-soir"},
                       {"classe", b.creneau["classe"]},
                       {"date", b.jour().toString(Qt::ISODate).toStdString()},
                       {"creneau", b.creneau["id"]},
                       {"nature", "modifie"},
                       {"scenario", "deplacement"},
                       {"heure_debut", "19:00"},
                       {"heure_fin", "20:00"}};
    const auto refus_modifie =
        b.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/changements-edt/"), modifie);
    EXPECT_EQ(refus_modifie.statut, 400);
    EXPECT_EQ(refus_modifie.json["champs"]["heure_debut"],
              json::utf8(classe_nom + QStringLiteral(" a déjà cours de 19:30 à 20:30.")));
    // At its own hours the lesson does not clash with itself.
    Json sur_place = modifie;
    // Without hours in the row, those of the slot apply. The id can be used again because the
    // refused row was never stored.
    sur_place.erase("heure_debut");
    sur_place.erase("heure_fin");
    sur_place["salle"] = b.creneau["salle"];
    sur_place["enseignant"] = b.creneau["enseignant"];
    EXPECT_EQ(b.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/changements-edt/"), sur_place).statut, 201);
    // Both rows on the lesson's day are removed, or the check further down that this day holds no
    // change after the withdrawal would fail. The evening lesson stays, since it is what the page
    // must run into.
    ASSERT_EQ(
        b.appeler(QStringLiteral("DELETE"), QStringLiteral("/ressources/changements-edt/deplace-le-soir/")).statut,
        204);
    ASSERT_EQ(b.appeler(QStringLiteral("DELETE"), QStringLiteral("/ressources/changements-edt/ajout-du-jour/")).statut,
              204);
    // A cancellation takes nothing: never judged.
    Json annule = double_;
    annule["id"] = "annule-le-soir";
    annule["nature"] = "annule";
    EXPECT_EQ(b.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/changements-edt/"), annule).statut, 201);
    EXPECT_EQ(b.appeler(QStringLiteral("DELETE"), QStringLiteral("/ressources/changements-edt/annule-le-soir/")).statut,
              204);

    // The page, which does not know that lesson, sends; the instance refuses the added row, and
    // the cancellation already sent is withdrawn.
    soutien::appuyer_sur(g->bouton_enregistrer);
    // The page quotes the instance's "detail" after its own opening words. Only the beginning is
    // compared, so the banner may say more after it.
    EXPECT_TRUE(g->bandeau->texte().startsWith(QStringLiteral("L'établissement a répondu : ") +
                                               emploi_souple::CHEVAUCHEMENT.trimmed() + QLatin1Char(' ') + phrase))
        << g->bandeau->texte().toStdString();
    EXPECT_FALSE(g->est_finie());
    EXPECT_TRUE(b.changements_du(b.jour()).empty());
    const std::vector<Json> le_soir = b.changements_du(nouveau);
    ASSERT_EQ(le_soir.size(), 1u);
    EXPECT_EQ(id_de(le_soir[0]["id"]), QStringLiteral("ajout-d-ailleurs"));
}

// Checks the refusal switch itself, on which the tests of withdrawn and reopened rows depend: what
// it counts, what it answers, and that it stops after one use.
TEST(Enregistrement, la_commande_de_refus_vise_la_n_ieme_ecriture) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    const auto ecrire = [&](const char* id) {
        // The same lesson is cancelled several times under different ids. Cancellations are not
        // judged for overlaps, so a refusal here comes from the switch and not from the hours.
        Json corps{{"id", id},
                   {"classe", b.creneau["classe"]},
                   {"date", b.jour().toString(Qt::ISODate).toStdString()},
                   {"creneau", b.creneau["id"]},
                   {"nature", "annule"},
                   {"scenario", "annulation"}};
        return b.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/changements-edt/"), corps);
    };
    b.instance.refuser_l_ecriture(CHANGEMENTS, 2, QStringLiteral("Pas celle-ci."));
    // Another resource's writes do not count.
    const auto matiere =
        b.appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/creneaux/") + id_de(b.creneau["id"]) + "/",
                  Json{{"salle", b.creneau["salle"]}});
    EXPECT_EQ(matiere.statut, 200);
    EXPECT_EQ(ecrire("un").statut, 201);
    const auto deux = ecrire("deux");
    EXPECT_EQ(deux.statut, 400);
    // The text handed to the switch comes back as "detail", the part the page shows after
    // "L'établissement a répondu :".
    EXPECT_EQ(deux.json["detail"], "Pas celle-ci.");
    EXPECT_EQ(b.appeler(QStringLiteral("DELETE"), QStringLiteral("/ressources/changements-edt/un/")).statut, 204)
        << "the switch goes once used";
    // Rank 1 would refuse the very next write, so "trois" being accepted proves that the second
    // call undid the first.
    b.instance.refuser_l_ecriture(CHANGEMENTS, 1);
    b.instance.refuser_l_ecriture(CHANGEMENTS, 0);
    EXPECT_EQ(ecrire("trois").statut, 201) << "rank 0 takes the switch away";
}

// The timetable opened from the panel of a workspace signed in to the bench's instance, on a
// mirror pulled from it, the clock on the lesson's day; the lesson's class taken from the chooser.
struct Ecran {
    // Declared before the workspace, so it is built first and destroyed last: the clock is
    // installed by address and must outlive the screens that read it.
    soutien::HorlogeFactice horloge;
    soutien::EspaceSurMiroir poste;
    // A plain pointer to the screen, which the workspace opened. It stays null when the opening
    // fails, so a test checks it before going through the arrow operator.
    emploi::EcranEmploiDuTemps* e = nullptr;
    // Keeps the addresses of the bench's client and queue, so the bench must be declared before
    // this object and outlive it.
    Ecran(Banc& b)
        : horloge(essai_agenda::instant(b.jour(), QTime(7, 0))),
          poste({QStringLiteral("accueil"), QStringLiteral("emploi_du_temps")}, &b.client) {
        // The clock is installed and the mirror filled before the screen opens, so that it starts
        // on the lesson's week with the slots already there to show.
        emploi::poser_l_horloge(&horloge);
        poste.capacites.ressources << QStringLiteral("creneaux");
        b.tirer(poste.miroir.get());
        e = poste.ouvrir_le_code<emploi::EcranEmploiDuTemps>(QStringLiteral("emploi_du_temps"));
        if (!e) return;
        // The write queue as the window hands it to the screens, without the workspace's own
        // synchronisation running beside the test.
        e->file = &b.file;
        // The lesson's class, its week (the clock's).
        const int rang = e->choix_classe()->findData(id_de(b.creneau["classe"]));
        // findData gives -1 when the class is not in the list; nothing is chosen then, and the
        // missing lesson is left to the test's own assertions.
        if (rang >= 0) soutien::prendre(essai::acces(*e)._choix_classe(), rang, poste.espace.get());
        // Not an ASSERT: those return from the function on failure, which GoogleTest does not
        // allow in a constructor.
        EXPECT_EQ(e->reference, b.jour());
    }
    // The workspace goes first, while its screens can still ask for the time; the global pointer
    // is cleared next, before the clock it points to is destroyed.
    ~Ecran() {
        poste.espace.reset();
        emploi::poser_l_horloge(nullptr);
    }
    emploi::EcranEmploiDuTemps* operator->() const { return e; }
    // A click on the lesson of a slot on a day, the double-click delay waited out: true when the
    // agenda handed it over.
    bool toucher(const QString& creneau, const QDate& jour) const {
        QApplication::processEvents();
        // The blocks exist only once the agenda has been painted. repaint() paints at once, where
        // update() would merely queue the work and leave the loop below with nothing to search.
        if (e->agenda->blocs.empty()) e->agenda->repaint();
        for (const auto& bloc : e->agenda->blocs)
            if (id_de((*bloc.creneau)["creneau"]) == creneau &&
                id_de((*bloc.creneau)["date"]).left(10) == jour.toString(Qt::ISODate)) {
                // The spy is in place before the click, and wait() returns as soon as the touch
                // arrives after the double-click delay. The 20 seconds are a ceiling for a slow
                // machine; past it the result is false.
                QSignalSpy touches(e->agenda, &calendrier::Agenda::touche);
                soutien::cliquer(e->agenda, bloc.cadre.center().toPoint());
                return touches.wait(20000);
            }
        return false;
    }
    // The lesson of a slot on a day, as the agenda holds it.
    std::optional<Json> lecon(const QString& creneau, const QDate& jour) const {
        // Only the first ten characters of the date count, so "2027-01-13T08:00" matches
        // 2027-01-13. The lesson is returned as a copy, which stays valid when the screen reloads
        // its list.
        for (const Json& o : e->agenda->creneaux)
            if (id_de(o["creneau"]) == creneau && id_de(o["date"]).left(10) == jour.toString(Qt::ISODate)) return o;
        return std::nullopt;
    }
    QStringList peint() const {
        e->agenda->resize(1200, e->agenda->sizeHint().height());
        kit_tests::Enregistreur rec(e->agenda->width(), e->agenda->height());
        {
            // The inner block ends the painter before the recorder is read. The agenda was first
            // given its full preferred height, so lessons below the visible part are recorded as
            // well.
            QPainter p(&rec);
            essai::acces(e->agenda)._peindre_grille(p, theme::Theme::actuel());
        }
        return essai_agenda::textes(rec);
    }
};

TEST(Enregistrement, hors_ligne_tout_attend_et_l_agenda_le_montre) {
    struct Cas {
        const char* nom;
        std::function<void(PageChangement&)> remplir;
        // One label for each write expected in the queue, in order: %1 stands for the lesson's day
        // and %2 for the day it moves to.
        QStringList libelles;
    };
    const Cas cas[] = {
        {"un remplacement",
         [](PageChangement& p) {
             changement_suite::scenario(p, QStringLiteral("remplacer"));
             soutien::prendre_la_ligne(p.liste_remplacants, 0);
         },
         {QStringLiteral("Emploi du temps : Remplacement de l'enseignant le %1")}},
        {"un déplacement",
         [](PageChangement& p) { deplacer_le_soir(p); },
         {QStringLiteral("Emploi du temps : Cours déplacé le %1"),
          QStringLiteral("Emploi du temps : Cours déplacé le %2")}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Banc b;
        ASSERT_FALSE(b.creneau.is_null());
        Ecran e(b);
        ASSERT_NE(e.e, nullptr);
        ASSERT_TRUE(e.lecon(id_de(b.creneau["id"]), b.jour()));
        ASSERT_TRUE(e.toucher(id_de(b.creneau["id"]), b.jour()));
        PageChangement* p = e->page_changement.data();
        ASSERT_NE(p, nullptr);
        Fait fait(p);
        // Stopped only now, because opening the screen first pulled the mirror from this instance.
        // Each case has its own bench, so the next one starts with a running instance.
        b.instance.arreter();
        c.remplir(*p);
        const QString nouveau = p->date_deplacer->date().toString(Qt::ISODate);
        ASSERT_TRUE(p->conflits.empty());
        soutien::appuyer_sur(p->bouton_enregistrer);

        ASSERT_EQ(fait.recus.size(), 1u) << p->bandeau->texte().toStdString();
        EXPECT_EQ(fait.recus[0], std::make_pair(emploi_souple::HORS_LIGNE, true));
        EXPECT_TRUE(p->est_finie());
        const auto ops = b.file.file();
        // Fatal on purpose: the loop below indexes the queue by the labels' positions and would
        // read past its end if a write were missing.
        ASSERT_EQ(ops.size(), static_cast<std::size_t>(c.libelles.size()));
        for (int i = 0; i < c.libelles.size(); ++i) {
            EXPECT_EQ(ops[i].methode, QStringLiteral("POST"));
            EXPECT_EQ(ops[i].libelle, QString(c.libelles[i])
                                          .replace(QStringLiteral("%1"), b.jour().toString(Qt::ISODate))
                                          .replace(QStringLiteral("%2"), nouveau));
        }
        // This is the timetable's banner, not the page's: the message has to reach the screen the
        // user returns to.
        EXPECT_EQ(e->bandeau->texte(), emploi_souple::HORS_LIGNE);
        // The screen read its timetable again: the lesson waits, and says so.
        const auto apres = e.lecon(id_de(b.creneau["id"]), b.jour());
        // Holds for the move too: the cancelled lesson stays in the agenda on its old day, marked
        // as waiting.
        ASSERT_TRUE(apres);
        EXPECT_EQ((*apres)["_local"], true);
        EXPECT_TRUE(e.peint().contains(QStringLiteral("à envoyer"))) << e.peint().join('|').toStdString();
    }
}

TEST(Enregistrement, a_partir_de_cette_semaine_en_ligne) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    const QString id = id_de(b.creneau["id"]);
    const QDate lundi = Banc::lundi();
    // A slot's end is its last day, so closing on the eve leaves neither a gap nor a shared day:
    // for a new slot from Monday 11 January, the old one ends on Sunday 10.
    const QString veille = lundi.addDays(-1).toString(Qt::ISODate);
    // Kept from before any write, and possibly null: the reopened slot must get this end back, and
    // the new slot must inherit it.
    const Json fin_d_origine = b.creneau["valable_au"];
    const auto debut = occurrences::jour_de(b.creneau["valable_du"]);
    // Closing and following only makes sense for a slot that already ran before this Monday, a
    // missing start counting as such. One starting that very Monday is changed in place, as the
    // offline cases show.
    ASSERT_TRUE(!debut || *debut < lundi) << "an older slot";
    const auto creneaux_de_la_classe = [&] {
        std::vector<Json> l;
        for (const Json& c : b.client.pages(QStringLiteral("/ressources/creneaux/")))
            if (id_de(c["classe"]) == id_de(b.creneau["classe"])) l.push_back(c);
        return l;
    };
    const std::size_t avant = creneaux_de_la_classe().size();
    // Asks the server again at each call, so the same expression shows the slot after the refusal
    // and then after the success.
    const auto serveur = [&] { return b.appeler(QStringLiteral("GET"), "/ressources/creneaux/" + id + "/").json; };

    // The creation refused: closed, refused, reopened; the reason shows, the page stays.
    {
        Garde g{new PageChangement(b.contexte(), b.lecon())};
        Fait fait(g.page.data());
        changement_suite::scenario(*g.page, QStringLiteral("a_partir"));
        changement_suite::ecrire(g->salle_a_partir, QStringLiteral("Salle neuve"));
        ASSERT_TRUE(g->conflits.empty()) << g->conflits_texte->text().toStdString();
        // The first write to the slots is the closing and the second the creation. Refusing the
        // second leaves a closed slot with no successor, which a third write, no longer refused,
        // must reopen.
        b.instance.refuser_l_ecriture(CRENEAUX, 2, QStringLiteral("Refus d'essai : le nouveau créneau."));
        soutien::appuyer_sur(g->bouton_enregistrer);
        EXPECT_EQ(g->bandeau->texte(),
                  QStringLiteral("L'établissement a répondu : Refus d'essai : le nouveau créneau."));
        EXPECT_FALSE(g->est_finie());
        EXPECT_TRUE(fait.recus.empty());
        EXPECT_EQ(serveur()["valable_au"], fin_d_origine) << "reopened";
        EXPECT_EQ(b.miroir.lire(CRENEAUX, id).value_or(Json())["valable_au"], fin_d_origine);
        EXPECT_EQ(creneaux_de_la_classe().size(), avant);
        EXPECT_EQ(b.file.nombre(), 0);
    }

    // Accepted: the old slot stops on the eve, the new one runs from the Monday.
    Garde g{new PageChangement(b.contexte(), b.lecon())};
    Fait fait(g.page.data());
    changement_suite::scenario(*g.page, QStringLiteral("a_partir"));
    changement_suite::ecrire(g->salle_a_partir, QStringLiteral("Salle neuve"));
    soutien::appuyer_sur(g->bouton_enregistrer);
    ASSERT_EQ(fait.recus.size(), 1u) << g->bandeau->texte().toStdString();
    // The months' list starts at 0, hence the month minus one: January, month 1, is entry 0.
    EXPECT_EQ(fait.recus[0], std::make_pair(QStringLiteral("L'emploi du temps change à partir du lundi ") +
                                                QString::number(lundi.day()) + QLatin1Char(' ') +
                                                emploi_souple::MOIS.at(lundi.month() - 1) + QLatin1Char('.'),
                                            false));
    EXPECT_EQ(serveur()["valable_au"], json::utf8(veille));
    const std::vector<Json> apres = creneaux_de_la_classe();
    ASSERT_EQ(apres.size(), avant + 1);
    // Without this flag the loop would pass even if no slot had the new room. The room serves as
    // the mark because the new slot's id is not known in advance.
    bool trouve = false;
    for (const Json& c : apres)
        if (id_de(c["salle"]) == QStringLiteral("Salle neuve")) {
            trouve = true;
            EXPECT_EQ(id_de(c["valable_du"]).left(10), lundi.toString(Qt::ISODate));
            EXPECT_EQ(c["jour"], b.creneau["jour"]);
            EXPECT_EQ(c["valable_au"], fin_d_origine);
            EXPECT_TRUE(b.miroir.lire(CRENEAUX, id_de(c["id"])));
        }
    EXPECT_TRUE(trouve);
}

TEST(Enregistrement, a_partir_de_cette_semaine_hors_ligne) {
    struct Cas {
        const char* nom;
        std::function<void(Json&, const QDate&)> ancien;
        QStringList attendu;  // method and label of each queued write
    };
    // A slot starting this Monday has no earlier weeks to preserve, so one change in place is
    // enough. One without a start has a past to keep, and takes a closing followed by a creation.
    const Cas cas[] = {
        {"un créneau qui commence cette semaine-là",
         [](Json& c, const QDate& lundi) { c["valable_du"] = lundi.toString(Qt::ISODate).toStdString(); },
         {QStringLiteral("PATCH Créneau modifié")}},
        {"un créneau sans début",
         [](Json& c, const QDate&) { c.erase("valable_du"); },
         {QStringLiteral("PATCH Créneau fermé au %1"), QStringLiteral("POST Créneau à partir du %2")}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Banc b;
        ASSERT_FALSE(b.creneau.is_null());
        const QDate lundi = Banc::lundi();
        Json ancien = b.creneau;
        c.ancien(ancien, lundi);
        // Only the mirror receives the altered row; b.creneau keeps the original and still serves
        // for the comparisons below.
        b.miroir.poser(CRENEAUX, std::vector<Json>{ancien});
        b.instance.arreter();
        Garde g{new PageChangement(b.contexte(), b.lecon())};
        Fait fait(g.page.data());
        changement_suite::scenario(*g.page, QStringLiteral("a_partir"));
        changement_suite::ecrire(g->salle_a_partir, QStringLiteral("B7"));
        soutien::appuyer_sur(g->bouton_enregistrer);
        ASSERT_EQ(fait.recus.size(), 1u) << g->bandeau->texte().toStdString();
        EXPECT_EQ(fait.recus[0], std::make_pair(emploi_souple::HORS_LIGNE, true));
        const auto ops = b.file.file();
        // Method and label are flattened into one list, so a single comparison covers the number
        // of writes, their order and their dates.
        QStringList lu;
        for (const auto& op : ops) lu << op.methode + QLatin1Char(' ') + op.libelle;
        QStringList attendu;
        for (const QString& a : c.attendu)
            attendu << QString(a)
                           .replace(QStringLiteral("%1"), lundi.addDays(-1).toString(Qt::ISODate))
                           .replace(QStringLiteral("%2"), lundi.toString(Qt::ISODate));
        EXPECT_EQ(lu, attendu);
        ASSERT_FALSE(ops.empty());
        EXPECT_EQ(ops[0].url, QStringLiteral("/ressources/creneaux/") + id_de(b.creneau["id"]) + "/");
        // A single write keeps this Monday as the start. With two, the closed slot had no start
        // and must not be given one.
        EXPECT_EQ(ops[0].corps["valable_du"],
                  ops.size() == 1 ? Json(lundi.toString(Qt::ISODate).toStdString()) : Json());
        // Changed in place, the slot takes the new room B7. When it is closed instead, it keeps
        // its old room for the past weeks, and B7 appears only in the creation that follows.
        EXPECT_EQ(ops[0].corps["salle"], ops.size() == 1 ? Json("B7") : b.creneau["salle"]);
        if (ops.size() == 2) {
            EXPECT_EQ(ops[0].corps["valable_au"], json::utf8(lundi.addDays(-1).toString(Qt::ISODate)));
            EXPECT_EQ(ops[1].corps["salle"], "B7");
            EXPECT_EQ(ops[1].corps["classe"], b.creneau["classe"]);
            // The key must be absent from the creation altogether; present with a null value, it
            // would still fail this check.
            EXPECT_FALSE(ops[1].corps.contains("cours_commun"));
        }
        // The mirror shows the gesture at once.
        EXPECT_EQ(b.miroir.lire(CRENEAUX, id_de(b.creneau["id"])).value_or(Json())["_local"], true);
    }
}

}  // namespace
