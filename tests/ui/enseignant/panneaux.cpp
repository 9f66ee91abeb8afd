// CTest label: changement_suite
// The scenario panels of the lesson change page on one known week: who may replace (free first,
// busy greyed with the class and hours of their earliest clash), the next day a move proposes,
// the lessons offered for a swap, the defaults of an added lesson and the from-this-week panel.
#include "changement_semaine_banc.h"

#include "soutien/acces/enseignant.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/creneau.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimeEdit>

#include <functional>
#include <variant>

namespace {

using changement_suite::Garde;
using changement_suite::id_de;
using changement_suite::Semaine;
using emploi_souple::PageChangement;

struct Ligne {
    QString texte;
    bool choisissable;
    QString donnee;
};

std::vector<Ligne> lignes_de(const QListWidget* liste) {
    std::vector<Ligne> l;
    for (int i = 0; i < liste->count(); ++i) {
        const QListWidgetItem* item = liste->item(i);
        l.push_back({item->text(), (item->flags() & Qt::ItemIsSelectable) && (item->flags() & Qt::ItemIsEnabled),
                     item->data(Qt::UserRole).toString()});
    }
    return l;
}

void attendre(const std::vector<Ligne>& lu, const std::vector<Ligne>& attendu) {
    ASSERT_EQ(lu.size(), attendu.size());
    for (std::size_t i = 0; i < lu.size(); ++i) {
        SCOPED_TRACE(attendu[i].texte.toStdString());
        EXPECT_EQ(lu[i].texte, attendu[i].texte);
        EXPECT_EQ(lu[i].choisissable, attendu[i].choisissable);
        EXPECT_EQ(lu[i].donnee, attendu[i].donnee);
    }
}

TEST(Panneaux, les_remplacants_libres_d_abord_puis_les_occupes_greyes) {
    Semaine s;
    const Json lecon = s.lecon(QStringLiteral("s-a1"));
    ASSERT_TRUE(lecon.is_object());
    const Ligne sow{QStringLiteral("Binta Sow  —  libre"), true, QStringLiteral("en-2")};
    const Ligne camara{QStringLiteral("Fodé Camara  —  libre"), true, QStringLiteral("en-5")};
    const Ligne diallo{QStringLiteral("Amadou Diallo  —  libre"), true, QStringLiteral("en-1")};
    const Ligne ba{QStringLiteral("Chérif Ba  —  en 4e C, 10:00–10:45"), false, QStringLiteral("en-3")};
    const Ligne kane{QStringLiteral("Djeneba Kane  —  en —, 10:15–10:50"), false, QStringLiteral("en-4")};
    const Ligne ba_libre{QStringLiteral("Chérif Ba  —  libre"), true, QStringLiteral("en-3")};
    const Ligne kane_libre{QStringLiteral("Djeneba Kane  —  libre"), true, QStringLiteral("en-4")};
    struct Cas {
        const char* nom;
        std::function<void(Json&)> retoucher;
        std::vector<Ligne> attendu;
    };
    const Cas cas[] = {
        // The lesson's own teacher is left out; edge against edge is free; of two clashes the
        // earliest is named; a class without name reads "—".
        {"le cours tel quel", [](Json&) {}, {sow, camara, ba, kane}},
        // Nobody is left out, and the lesson's own slot keeps its teacher free.
        {"un cours sans enseignant", [](Json& o) { o.erase("enseignant"); }, {diallo, sow, camara, ba, kane}},
        // Hours that do not read overlap nothing.
        {"un début illisible", [](Json& o) { o["heure_debut"] = "bientôt"; }, {sow, ba_libre, kane_libre, camara}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Json o = lecon;
        c.retoucher(o);
        Garde g{new PageChangement(s.contexte(), o)};
        attendre(lignes_de(g->liste_remplacants), c.attendu);
        EXPECT_EQ(g->liste_remplacants->currentItem(), nullptr) << "nothing chosen at opening";
    }

    // A click on a greyed teacher chooses nobody; on a free one, her.
    Garde g{new PageChangement(s.contexte(), lecon)};
    changement_suite::scenario(*g.page, QStringLiteral("remplacer"));
    QListWidget* liste = g->liste_remplacants;
    liste->resize(400, 200);
    const auto cliquer = [&](int rang) {
        const QPoint point = liste->visualItemRect(liste->item(rang)).center();
        QMouseEvent appui(QEvent::MouseButtonPress, point, liste->viewport()->mapToGlobal(point), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent relache(QEvent::MouseButtonRelease, point, liste->viewport()->mapToGlobal(point), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(liste->viewport(), &appui);
        QApplication::sendEvent(liste->viewport(), &relache);
    };
    cliquer(2);
    EXPECT_EQ(liste->currentItem(), nullptr);
    EXPECT_EQ(id_de(g->cible()["enseignant"]), QString());
    // Even made current by the program (no click can), a greyed teacher is no choice.
    liste->setCurrentRow(3);
    EXPECT_EQ(id_de(g->cible()["enseignant"]), QString());
    EXPECT_EQ(std::get<QString>(g->lignes_a_poser()), QStringLiteral("Choisissez qui remplace."));
    cliquer(0);
    ASSERT_NE(liste->currentItem(), nullptr);
    EXPECT_EQ(id_de(g->cible()["enseignant"]), QStringLiteral("en-2"));
}

TEST(Panneaux, le_deplacement_et_l_autre_cours_partent_du_cours) {
    Semaine s;
    struct Cas {
        const char* creneau;
        QDate jour;
        QDate propose;
    };
    // Wednesday proposes Thursday, Friday Saturday, Saturday the next Monday.
    const Cas cas[] = {{"s-a1", QDate(2026, 1, 14), QDate(2026, 1, 15)},
                       {"s-d1", QDate(2026, 1, 16), QDate(2026, 1, 17)},
                       {"s-a7", QDate(2026, 1, 17), QDate(2026, 1, 19)}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.creneau);
        Garde g{new PageChangement(s.contexte(), s.lecon(QString::fromLatin1(c.creneau)))};
        EXPECT_EQ(g->jour, c.jour);
        EXPECT_EQ(g->date_deplacer->date(), c.propose);
    }

    Json sans_salle = s.lecon(QStringLiteral("s-a1"));
    sans_salle["salle"] = nullptr;
    Garde g{new PageChangement(s.contexte(), sans_salle)};
    EXPECT_EQ(g->debut_deplacer->time(), QTime(10, 0));
    EXPECT_EQ(g->fin_deplacer->time(), QTime(11, 0));
    EXPECT_TRUE(g->salle_deplacer->text().isEmpty());
    EXPECT_EQ(g->salle_deplacer->placeholderText(), QStringLiteral("Comme prévu"));
    // The other lesson: no subject yet, the lesson's own teacher.
    EXPECT_EQ(g->matiere_autre->currentIndex(), 0);
    EXPECT_TRUE(g->matiere_autre->currentData().toString().isEmpty());
    EXPECT_EQ(g->enseignant_autre->currentData().toString(), QStringLiteral("en-1"));
    // Typing a reason recomputes nothing; a field that moves the lesson does, once per key.
    changement_suite::scenario(*g.page, QStringLiteral("deplacer"));
    const int avant = g->actualisations;
    changement_suite::ecrire(g->motif_deplacer, QStringLiteral("Sortie"));
    changement_suite::ecrire(g->motif_autre, QStringLiteral("Sortie"));
    EXPECT_EQ(g->actualisations, avant);
    changement_suite::ecrire(g->salle_deplacer, QStringLiteral("B4"));
    EXPECT_EQ(g->salle_deplacer->text(), QStringLiteral("B4"));
    EXPECT_EQ(g->actualisations, avant + 2);
}

TEST(Panneaux, l_echange_offre_les_autres_cours_inchanges_de_la_semaine) {
    Semaine s;
    Garde g{new PageChangement(s.contexte(), s.lecon(QStringLiteral("s-a1")))};
    // Not offered: itself, Wednesday 14:00 (same subject, same teacher), the lesson added on
    // Tuesday, the lesson cancelled on Friday.
    attendre(lignes_de(g->liste_echange),
             {{QStringLiteral("Lundi 12 · 08:00–09:00 · Français · Binta Sow"), true, {}},
              {QStringLiteral("Mercredi 14 · 08:00–09:00 · Mathématiques · Chérif Ba"), true, {}},
              {QStringLiteral("Jeudi 15 · 09:00–10:00 · Histoire · Amadou Diallo"), true, {}},
              {QStringLiteral("Samedi 17 · 09:00–10:00 · Cours"), true, {}}});
    EXPECT_EQ(essai::acces(g.page.data())._semaine().size(), 8u)
        << "the week of the class, the cancelled and the added lessons included";
    EXPECT_FALSE(essai::acces(g.page.data())._autre_de_l_echange());
    soutien::prendre_la_ligne(g->liste_echange, 2);
    const auto autre = essai::acces(g.page.data())._autre_de_l_echange();
    ASSERT_TRUE(autre);
    EXPECT_EQ(id_de((*autre)["creneau"]), QStringLiteral("s-a5"));
    EXPECT_EQ(id_de((*autre)["date"]), QStringLiteral("2026-01-15"));

    // A class whose only lesson of the week is this one: the inert line alone.
    Garde seul{new PageChangement(s.contexte(), s.lecon(QStringLiteral("s-d1")))};
    ASSERT_EQ(seul->liste_echange->count(), 1);
    EXPECT_EQ(seul->liste_echange->item(0)->text(), emploi_souple::RIEN_A_ECHANGER);
    EXPECT_EQ(seul->liste_echange->item(0)->flags(), Qt::NoItemFlags);
    soutien::prendre_la_ligne(seul->liste_echange, 0);
    EXPECT_FALSE(essai::acces(seul.page.data())._autre_de_l_echange());
}

TEST(Panneaux, un_ajout_propose_l_heure_cliquee_et_la_classe_vue) {
    Semaine s;
    struct Cas {
        QString heure;
        QTime debut;
        QTime fin;
    };
    const Cas cas[] = {{QStringLiteral("17:00"), QTime(17, 0), QTime(18, 0)},
                       {QStringLiteral("23:30"), QTime(23, 30), QTime(23, 30)},
                       {QString(), QTime(8, 0), QTime(9, 0)},
                       {QStringLiteral("tard"), QTime(8, 0), QTime(9, 0)}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.heure.toStdString());
        Garde g{new PageChangement(s.contexte(), Json(), Semaine::mercredi(), c.heure, QStringLiteral("cl-a"))};
        EXPECT_EQ(g->debut_ajout->time(), c.debut);
        EXPECT_EQ(g->fin_ajout->time(), c.fin);
    }

    // The class viewed, its room, nothing else chosen.
    Garde g{
        new PageChangement(s.contexte(), Json(), Semaine::mercredi(), QStringLiteral("10:00"), QStringLiteral("cl-a"))};
    EXPECT_EQ(g->date_ajout->date(), Semaine::mercredi());
    EXPECT_EQ(g->classe_ajout->currentData().toString(), QStringLiteral("cl-a"));
    EXPECT_EQ(g->classe_ajout->count(), 4);
    EXPECT_EQ(g->salle_ajout->text(), QStringLiteral("B12"));
    EXPECT_TRUE(g->salle_ajout->placeholderText().isEmpty());
    EXPECT_EQ(g->matiere_ajout->currentIndex(), 0);
    EXPECT_EQ(g->enseignant_ajout->currentIndex(), 0);
    EXPECT_EQ(g->motif_ajout->placeholderText(),
              QStringLiteral("« rattrapage du 12 », « séance de révision »… (facultatif)"));
    // Another class: the page follows it, the room stays.
    const int avant = g->actualisations;
    changement_suite::prendre(g->classe_ajout, g->classe_ajout->findData(QStringLiteral("cl-b")));
    EXPECT_EQ(g->classe, QStringLiteral("cl-b"));
    EXPECT_EQ(g->actualisations, avant + 1);
    EXPECT_EQ(g->salle_ajout->text(), QStringLiteral("B12"));

    // Opened without a class: the first class by name becomes the page's, no room.
    Garde sans{new PageChangement(s.contexte(), Json(), Semaine::mercredi())};
    EXPECT_EQ(sans->classe, QStringLiteral("cl-d")) << "3e D comes first";
    EXPECT_TRUE(sans->salle_ajout->text().isEmpty());
    EXPECT_EQ(sans->matiere_ajout->count(), 4) << "every subject and the dash";
}

TEST(Panneaux, a_partir_de_cette_semaine_part_du_creneau) {
    Semaine s;
    const QString phrase = QStringLiteral(
        "Le cours de chaque mercredi change à partir du lundi 12 janvier : l'ancien créneau s'arrête la veille, le "
        "nouveau le remplace, semaine après semaine. Les semaines passées restent comme elles étaient.");
    Garde g{new PageChangement(s.contexte(), s.lecon(QStringLiteral("s-a1")))};
    ASSERT_NE(g->texte_a_partir, nullptr);
    EXPECT_EQ(g->texte_a_partir->text(), phrase);
    EXPECT_EQ(g->lundi, Semaine::lundi());
    EXPECT_EQ(g->jour_a_partir->count(), 6);
    EXPECT_EQ(g->jour_a_partir->currentText(), QStringLiteral("Mercredi"));
    EXPECT_EQ(g->matiere_a_partir->currentData().toString(), QStringLiteral("m-math"));
    EXPECT_EQ(g->enseignant_a_partir->currentData().toString(), QStringLiteral("en-1"));
    EXPECT_EQ(g->salle_a_partir->text(), QStringLiteral("B12"));
    changement_suite::prendre(g->jour_a_partir, 4);
    EXPECT_EQ(g->texte_a_partir->text(), phrase) << "the sentence names the slot's present day";
    changement_suite::prendre(g->matiere_a_partir, 0);
    changement_suite::ecrire(g->salle_a_partir, QStringLiteral("  B4 "));
    EXPECT_EQ(g->nouveau_creneau(), (Json{{"classe", "cl-a"},
                                          {"jour", "vendredi"},
                                          {"heure_debut", "10:00"},
                                          {"heure_fin", "11:00"},
                                          {"matiere", nullptr},
                                          {"enseignant", "en-1"},
                                          {"salle", "B4"},
                                          {"valable_du", "2026-01-12"},
                                          {"valable_au", "2026-06-30"},
                                          {"cours_commun", nullptr}}));

    // A slot whose day key is not a school day opens on Monday.
    const Json lecon = s.lecon(QStringLiteral("s-a1"));
    Json c = *s.miroir.lire(QStringLiteral("creneaux"), QStringLiteral("s-a1"));
    c["jour"] = "dimanche";
    s.miroir.poser(QStringLiteral("creneaux"), std::vector<Json>{c});
    Garde g3{new PageChangement(s.contexte(), lecon)};
    EXPECT_EQ(g3->jour_a_partir->currentText(), QStringLiteral("Lundi"));

    // A lesson whose slot the mirror does not hold: no such panel, none of its members.
    Json sans = lecon;
    sans["creneau"] = "absent";
    Garde g4{new PageChangement(s.contexte(), sans)};
    EXPECT_FALSE(g4->panneaux.contains(QStringLiteral("a_partir")));
    EXPECT_EQ(g4->jour_a_partir, nullptr);
    EXPECT_FALSE(g4->lundi.isValid());
}

}  // namespace

// On the small screen (the 1024-pixel window less the rail and the menu column) the scenario
// buttons flow onto a second line: the page asks no more width than there is.
TEST(Panneaux, les_scenarios_passent_a_la_ligne_sur_un_petit_ecran) {
    Semaine s;
    Garde g{new PageChangement(s.contexte(), s.lecon(QStringLiteral("s-a1")))};
    const int largeur = 1024 - widgets::Rail::LARGEUR - espace::LARGEUR_VOLET;
    EXPECT_LE(g->minimumSizeHint().width(), largeur);
    g->resize(largeur, 560);
    g->show();
    QCoreApplication::processEvents();
    int haut = 0, bas = 0;
    for (const auto& [cle, bouton] : g->scenarios) {
        const QRect r(bouton->mapTo(g.page.data(), QPoint(0, 0)), bouton->size());
        EXPECT_GE(r.left(), 0) << cle.toStdString();
        EXPECT_LE(r.right(), largeur) << cle.toStdString();
        haut = haut == 0 ? r.top() : std::min(haut, r.top());
        bas = std::max(bas, r.top());
    }
    EXPECT_GT(bas, haut);  // more than one line at this width
}
