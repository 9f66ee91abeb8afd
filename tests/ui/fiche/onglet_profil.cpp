// CTest label: fiche_onglets
// The profile tab of the pupil's record: the civil status and guardian cards, the fee schedule
// card and the figure cards; and the averages chart of the grades tab, from the mirror.
#include "ui/fiche/fiche_eleve_banc.h"
#include "ui/fiche/fiche_onglets_banc.h"

#include "soutien/clavier_souris.h"

#include "ui/kit/graphiques.h"
#include "ui/kit/widgets.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QContextMenuEvent>
#include <QLineSeries>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace essai_onglets;

namespace {

// The dash the record shows where a value is unknown. The tests compare with it exactly, so an
// unknown figure can't pass for a zero: a known zero is expected as "0" or "0,00".
const QString TIRET = QStringLiteral("\u2014");

using Champs = std::vector<std::pair<QString, QString>>;

// Three pupil records go through one bench, each built anew from fiche_de_base(), so a change made
// for one case does not leak into the next. The first and last compare the whole ordered list of
// label and value pairs: a row added, lost or moved fails as surely as a wrong text.
TEST(FicheProfil, LEtatCivilEtLeTuteur) {
    Banc banc;
    Json inactif = fiche_de_base();
    // An inactive pupil gains a leading ÉTAT row, which joins the label of the state and its
    // detail with a dash: "Départ" and "Parti à Sikasso" give "Départ — Parti à Sikasso".
    inactif["eleve"]["is_active"] = false;
    inactif["eleve"]["etat_libelle"] = "Départ";
    inactif["eleve"]["precision_inactif"] = "Parti à Sikasso";
    auto f = banc.fiche(inactif);
    EXPECT_EQ(champs_de(essai_onglets::carte(f->page_profil, QStringLiteral("État civil"))),
              (Champs{{"ÉTAT", "Départ — Parti à Sikasso"},
                      {"SEXE", "Fille"},
                      {"LIEU DE NAISSANCE", "Ségou"},
                      {"NATIONALITÉ", "Malienne"},
                      {"INSCRIT LE", "14/09/2026"},
                      {"ADRESSE", "Hamdallaye"}}));
    // No guardian: the one row of the parent's phone.
    EXPECT_EQ(champs_de(essai_onglets::carte(f->page_profil, QStringLiteral("Tuteur légal"))),
              (Champs{{"AUCUN TUTEUR RATTACHÉ — CONTACT RAPIDE", "76 11 22 33"}}));

    // `is_active` missing: five rows, the sex first; no enrolment, no date; a guardian whose every
    // key is empty keeps its four rows of dashes.
    Json actif = fiche_de_base();
    // The row INSCRIT LE stays even without an enrolment and shows a dash. It is read at index 3
    // below, where the inactive record above has it at index 4, because the ÉTAT row no longer
    // comes first.
    actif["inscription"] = nullptr;
    // A guardian object that is present but blank must not fall back to the single quick contact
    // row, which is for a record without guardian. The relation made of two spaces counts as empty
    // too, and gives a dash rather than a blank cell.
    actif["tuteur"] = Json{{"id", ""}, {"nom_complet", ""}, {"lien_libelle", "  "}};
    auto g = banc.fiche(actif);
    const Champs civil = champs_de(essai_onglets::carte(g->page_profil, QStringLiteral("État civil")));
    // Fatal on purpose: front() and at(3) below need these rows to exist.
    ASSERT_EQ(civil.size(), 5u);
    EXPECT_EQ(civil.front(), (std::pair{QStringLiteral("SEXE"), QStringLiteral("Fille")}));
    EXPECT_EQ(civil.at(3), (std::pair{QStringLiteral("INSCRIT LE"), TIRET}));
    EXPECT_EQ(champs_de(essai_onglets::carte(g->page_profil, QStringLiteral("Tuteur légal"))),
              (Champs{{"NOM", TIRET}, {"LIEN", TIRET}, {"TÉLÉPHONE", TIRET}, {"QUARTIER", TIRET}}));

    // The relation alone when there is no occupation; drawn twice, one copy of each card.
    Json tuteur = fiche_de_base();
    // The occupation is empty, so LIEN must read "Mère" alone, with no separator left hanging
    // after it.
    tuteur["tuteur"] = Json{{"id", "p1"},       {"nom_complet", "Fanta Diarra"}, {"lien_libelle", "Mère"},
                            {"profession", ""}, {"telephone", "66 00 00 00"},    {"quartier", "Badalabougou"}};
    auto h = banc.fiche(tuteur);
    ASSERT_NE(h, nullptr);
    // Refreshing the workspace draws the record a second time over the first, which is how cards
    // left behind by the first drawing would show up in the counts below.
    soutien::actualiser(*banc.dernier().e);
    // A widget handed to deleteLater() remains a child of its page until its DeferredDelete event
    // is delivered. Delivering those events now keeps findChildren() from counting cards already
    // on their way out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(
        champs_de(essai_onglets::carte(h->page_profil, QStringLiteral("Tuteur légal"))),
        (Champs{
            {"NOM", "Fanta Diarra"}, {"LIEN", "Mère"}, {"TÉLÉPHONE", "66 00 00 00"}, {"QUARTIER", "Badalabougou"}}));
    for (const char* titre : {"État civil", "Tuteur légal", "Échéancier de scolarité"})
        EXPECT_EQ(combien(h->page_profil, QString::fromUtf8(titre)), 1) << titre;
    EXPECT_EQ(h->page_profil->findChildren<widgets::CarteChiffre*>().size(), 3);
}

// An instalment of the server's schedule.
Json echeance(int k, const char* ton = "mint") {
    // The amount paid alternates with the parity of k: k = 0 gives 0, k = 1 gives 15000. The
    // status text stays the same whatever the tone, so a colour found in the table can only be
    // explained by `ton`.
    return Json{{"libelle", "Mois " + std::to_string(k)}, {"date_limite", "2026-10-05"}, {"montant_du", 15000},
                {"montant_verse", k % 2 ? 15000 : 0},     {"statut", "Soldée"},          {"ton", ton}};
}

// Null both for a missing card and for a card without a chart. A test that expects no chart must
// therefore check the card first, or it would pass for the wrong reason.
graphiques::Toile* graphique_de(const widgets::Carte* c) { return c ? c->findChild<graphiques::Toile*>() : nullptr; }

// Right-clicks the middle of the first cell of row `rang`. The event goes to the viewport because
// visualRect() is in its coordinates, and sendEvent() returns only once it is handled, so the
// caller can look for the menu straight away.
void clic_droit(QTableWidget* t, int rang) {
    const QPoint ici = t->visualRect(t->model()->index(rang, 0)).center();
    QContextMenuEvent evenement(QContextMenuEvent::Mouse, ici, t->viewport()->mapToGlobal(ici));
    QApplication::sendEvent(t->viewport(), &evenement);
}

TEST(FicheEcheancier, LaPastilleLeGraphiqueEtLaTableDuServeur) {
    Banc banc;
    struct Cas {
        int echeances;
        int hauteur;
    };
    // The heights follow the number of rows up to a ceiling. One row takes 78 and eight take 316,
    // which is 34 for each further row (78 + 7 × 34); a ninth would make 350 and is held at 320.
    // An empty table keeps the height of one row.
    for (const Cas& cas : {Cas{0, 78}, Cas{1, 78}, Cas{8, 316}, Cas{9, 320}, Cas{150, 320}}) {
        Json r = fiche_de_base();
        // Only the first instalment is amber, the tone looked for in row 0 at the end of the loop.
        for (int k = 0; k < cas.echeances; ++k) r["echeancier"].push_back(echeance(k, k == 0 ? "amber" : "mint"));
        if (cas.echeances) r["reste_a_payer"] = 1200000;
        auto f = banc.fiche(r);
        widgets::Carte* c = essai_onglets::carte(f->page_profil, QStringLiteral("Échéancier de scolarité"));
        ASSERT_TRUE(c);
        QTableWidget* t = table_de(c);
        ASSERT_TRUE(t);
        // Maximum and minimum are both checked because the height is fixed: a layout can neither
        // stretch nor squeeze the table.
        EXPECT_EQ(t->maximumHeight(), cas.hauteur) << cas.echeances;
        EXPECT_EQ(t->minimumHeight(), cas.hauteur) << cas.echeances;
        // The table stops at 100 rows while the chart keeps them all: with 150 instalments, 100
        // rows are expected here and 150 bars further down.
        EXPECT_EQ(t->rowCount(), std::min(cas.echeances, 100));
        auto* pilule = c->findChild<widgets::Pastille*>();
        ASSERT_TRUE(pilule);
        graphiques::Toile* g = graphique_de(c);
        if (cas.echeances == 0) {
            EXPECT_EQ(pilule->text(), QStringLiteral("Soldé"));
            EXPECT_EQ(pilule->ton, QStringLiteral("ok"));
            EXPECT_EQ(g, nullptr);
            // With an empty schedule there is no chart and no row 0, so the checks below would
            // have nothing to read.
            continue;
        }
        // Thousands are separated by the narrow no-break space U+202F; an ordinary space in the
        // expected text would not match.
        EXPECT_EQ(pilule->text(), QStringLiteral("1\u202F200\u202F000 F restants"));
        EXPECT_EQ(pilule->ton, QStringLiteral("alerte"));
        ASSERT_TRUE(g);
        // value(0) gives null on an empty list, where at(0) would abort, so a chart without series
        // ends in the assertion below.
        auto* barres = qobject_cast<QAbstractBarSeries*>(g->chart()->series().value(0));
        ASSERT_TRUE(barres);
        EXPECT_EQ(barres->barSets().value(0)->count(), cas.echeances);
        // Cells are read by position: column 1 holds the due date turned from 2026-10-05 into
        // 05/10/2026, column 2 the amount due, and column 4 carries the tone, where the server's
        // "amber" becomes "alerte".
        EXPECT_EQ(t->item(0, 2)->text(), QStringLiteral("15\u202F000"));
        EXPECT_EQ(t->item(0, 1)->text(), QStringLiteral("05/10/2026"));
        EXPECT_EQ(t->item(0, 4)->data(tableau::ROLE_TON).toString(), QStringLiteral("alerte"));
    }
}

TEST(FicheEcheancier, SansEcheancierLeGraphiqueDuMiroirEtLEncaissementDuMenu) {
    Banc banc;
    banc.miroir->poser(QStringLiteral("annees-scolaires"),
                       std::vector<Json>{Json{{"id", "a1"}, {"date_debut", "2025-09-01"}, {"date_fin", "2026-06-30"}}},
                       false);
    Json r = fiche_de_base();
    // A null schedule is not an empty one. The empty list of the test above still gives a table
    // and the "Soldé" badge; null gives a message, neither badge nor table, even with 50000 left
    // to pay, and a chart drawn from the enrolments and payments.
    r["echeancier"] = nullptr;
    r["reste_a_payer"] = 50000;
    // The pending enrolment comes first, with a fee of 5000, so that a chart taking the first
    // enrolment would show 5 and one adding both would show 30, instead of the 25 expected of the
    // validated one.
    r["scolarite"]["inscriptions"] = Json::array({Json{{"id", "i0"},
                                                       {"statut", "en_attente"},
                                                       {"annee_scolaire", "a1"},
                                                       {"frais_inscription", 5000},
                                                       {"montant_scolarite", 90000}},
                                                  Json{{"id", "i1"},
                                                       {"statut", "validee"},
                                                       {"annee_scolaire", "a1"},
                                                       {"frais_inscription", 25000},
                                                       {"montant_scolarite", 90000}}});
    r["scolarite"]["versements"] = Json::array(
        {Json{{"inscription", "i1"}, {"statut", "paye"}, {"type_paiement", "inscription"}, {"montant", 20000}}});
    auto f = banc.fiche(r);
    widgets::Carte* c = essai_onglets::carte(f->page_profil, QStringLiteral("Échéancier de scolarité"));
    ASSERT_TRUE(c);
    QStringList textes;
    for (QLabel* l : c->findChildren<QLabel*>()) textes << l->text();
    EXPECT_TRUE(textes.contains(fiche::SANS_ECHEANCIER));
    EXPECT_EQ(c->findChild<widgets::Pastille*>(), nullptr);
    EXPECT_EQ(table_de(c), nullptr);
    graphiques::Toile* g = graphique_de(c);
    ASSERT_TRUE(g);
    // The validated enrolment's registration fee, and what was paid of it (the chart counts in
    // thousands).
    auto* barres = qobject_cast<QAbstractBarSeries*>(g->chart()->series().value(0));
    ASSERT_TRUE(barres);
    EXPECT_EQ(barres->barSets().value(0)->at(0), 25);
    EXPECT_EQ(barres->barSets().value(1)->at(0), 20);

    // "Encaisser…" is offered on a row exactly while "Encaisser" shows.
    Json avec = fiche_de_base();
    // One instalment gives the table a row to right-click.
    avec["echeancier"].push_back(echeance(1));
    // Without a given set of rights the entry is offered; with a set holding "scolarite" alone it
    // is not. The menu itself must open in both cases.
    for (const auto& [droits, offert] :
         {std::pair{std::optional<QSet<QString>>{}, true},
          std::pair{std::optional<QSet<QString>>{QSet<QString>{QStringLiteral("scolarite")}}, false}}) {
        auto h = banc.fiche(avec, droits);
        ASSERT_NE(h, nullptr);
        QTableWidget* t = table_de(essai_onglets::carte(h->page_profil, QStringLiteral("Échéancier de scolarité")));
        ASSERT_TRUE(t);
        clic_droit(t, 0);
        widgets::MenuContextuel* menu = widgets::dernier_menu(t);
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->libelles().contains(QStringLiteral("Encaisser…")), offert);
        EXPECT_FALSE(menu->libelles().contains(QStringLiteral("Ouvrir")));
        if (!offert) continue;
        // A spy records only what is emitted after it is built, so it has to exist before the
        // entry is taken.
        QSignalSpy encaisser(h, &fiche::FicheEleve::encaisser);
        // The entry taken by the arrows and Return, the menu shown where the right click was.
        ASSERT_TRUE(
            soutien::prendre_dans_le_menu(menu, menu->entree(QStringLiteral("Encaisser…")),
                                          t->viewport()->mapToGlobal(t->visualRect(t->model()->index(0, 0)).center())));
        ASSERT_EQ(encaisser.count(), 1);
        EXPECT_EQ(encaisser.last().at(0).toString(), QStringLiteral("encaissements"));
        // The instalment made by echeance() names no enrolment: "i1" must come from the rest of
        // the record, so that the payment opens on the pupil's enrolment.
        EXPECT_EQ(encaisser.last().at(1).toMap().value(QStringLiteral("inscription")).toString(), QStringLiteral("i1"));
    }
}

// Label, value and detail of the figure cards, in the order findChildren() meets them. The test
// below relies on that order when it reads the average at 0 and the absences at 2.
std::vector<std::tuple<QString, QString, QString>> chiffres_de(const fiche::FicheEleve& f) {
    std::vector<std::tuple<QString, QString, QString>> l;
    for (widgets::CarteChiffre* c : f.page_profil->findChildren<widgets::CarteChiffre*>())
        l.emplace_back(c->etiquette->text(), c->valeur->text(), c->precision->text());
    return l;
}

TEST(FicheChiffres, LaMoyenneLeRangEtLesAbsencesSansZeroInconnu) {
    using T = std::vector<std::tuple<QString, QString, QString>>;
    Banc banc;
    // The mirror's record, offline.
    auto hors = banc.fiche(fiche_de_base(), std::nullopt, false);
    // The same base record gives a dash for the absences here and "0" when it comes from the
    // server: offline, zero hours would be a claim the workstation can't support.
    EXPECT_EQ(chiffres_de(*hors), (T{{"MOYENNE", TIRET, "Demande le serveur"},
                                     {"RANG", TIRET, ""},
                                     {"ABSENCES", TIRET, "heures non justifiées"}}));
    // A server record without results; then results of 0, a rank of 0, no class size.
    auto sans = banc.fiche(fiche_de_base());
    EXPECT_EQ(std::get<2>(chiffres_de(*sans).at(0)), QStringLiteral("Aucune période en cours"));
    EXPECT_EQ(std::get<1>(chiffres_de(*sans).at(2)), QStringLiteral("0"));
    Json r = fiche_de_base();
    // An average of 0 is a real result and reads "0,00", while a rank of 0 means no rank and gives
    // a dash. A scale of 0 falls back to 20, and the class size, absent here, leaves "sur —
    // élèves".
    r["resultats"] =
        Json{{"periode_nom", "Trimestre 1"}, {"moyenne", 0}, {"rang", 0}, {"bareme", 0}, {"matieres", Json::array()}};
    r["absences"]["heures"] = 4.5;
    auto avec = banc.fiche(r);
    EXPECT_EQ(chiffres_de(*avec), (T{{"MOYENNE", "0,00", "sur 20 — Trimestre 1"},
                                     {"RANG", TIRET, "sur — élèves"},
                                     {"ABSENCES", "4,50", "heures non justifiées"}}));
}

// The three records share one mirror whose marks grow between them, so the order of the steps
// matters: no mark gives no card, two marked periods give bars, three give a line.
TEST(FicheMoyennes, UneCourbeDesTroisPeriodesDeuxBarresSinonRien) {
    Banc banc;
    banc.miroir->poser(
        QStringLiteral("periodes"),
        std::vector<Json>{Json{{"id", "t1"}, {"nom", "T1"}, {"date_debut", "2026-09-01"}, {"ecole", "E1"}},
                          Json{{"id", "t2"}, {"nom", "T2"}, {"date_debut", "2027-01-05"}, {"ecole", "E1"}},
                          Json{{"id", "t3"}, {"nom", "T3"}, {"date_debut", "2027-04-01"}, {"ecole", "E1"}}},
        false);
    banc.miroir->poser(
        QStringLiteral("evaluations"),
        std::vector<Json>{Json{{"id", "v1"}, {"bareme", 20}, {"coefficient", 1}, {"periode", "t1"}, {"ecole", "E1"}},
                          Json{{"id", "v2"}, {"bareme", 10}, {"coefficient", 1}, {"periode", "t2"}, {"ecole", "E1"}},
                          Json{{"id", "v3"}, {"bareme", 20}, {"coefficient", 1}, {"periode", "t3"}, {"ecole", "E1"}}},
        false);
    const QString titre = QStringLiteral("Moyenne générale, période après période");
    // No mark: no card.
    auto rien = banc.fiche(fiche_de_base());
    EXPECT_EQ(essai_onglets::carte(rien->page_notes, titre), nullptr);

    // The third mark belongs to another pupil, e2, and falls in the third period. Were it counted
    // for e1, three periods would have an average and the chart would already be a line.
    banc.miroir->poser(QStringLiteral("notes"),
                       std::vector<Json>{Json{{"id", "n1"}, {"eleve", "e1"}, {"evaluation", "v1"}, {"valeur", 12}},
                                         Json{{"id", "n2"}, {"eleve", "e1"}, {"evaluation", "v2"}, {"valeur", 7}},
                                         Json{{"id", "x"}, {"eleve", "e2"}, {"evaluation", "v3"}, {"valeur", 3}}},
                       false);
    auto deux = banc.fiche(fiche_de_base());
    graphiques::Toile* g = graphique_de(essai_onglets::carte(deux->page_notes, titre));
    ASSERT_TRUE(g);
    int barres = 0, lignes = 0;
    for (QAbstractSeries* s : g->chart()->series()) {
        barres += qobject_cast<QAbstractBarSeries*>(s) != nullptr;
        lignes += qobject_cast<QLineSeries*>(s) != nullptr;
    }
    EXPECT_EQ(barres, 1);
    EXPECT_EQ(lignes, 0);
    // The card already bears the title, so the chart must not repeat it.
    EXPECT_TRUE(g->chart()->title().isEmpty());

    // This mark joins the two placed before it: the three points expected below need n1 and n2 to
    // be still in the mirror.
    banc.miroir->poser(QStringLiteral("notes"),
                       std::vector<Json>{Json{{"id", "n3"}, {"eleve", "e1"}, {"evaluation", "v3"}, {"valeur", 15}}},
                       false);
    // Offline as online.
    auto trois = banc.fiche(fiche_de_base(), std::nullopt, false);
    g = graphique_de(essai_onglets::carte(trois->page_notes, titre));
    ASSERT_TRUE(g);
    QLineSeries* ligne = nullptr;
    for (QAbstractSeries* s : g->chart()->series())
        if (!ligne) ligne = qobject_cast<QLineSeries*>(s);
    ASSERT_TRUE(ligne);
    EXPECT_EQ(ligne->count(), 3);
    EXPECT_EQ(combien(trois->page_notes, titre), 1);
}

}  // namespace

namespace {

TEST(FicheProfil, LElevePartiDeLEcoleDeDemo) {
    essai_fiche::Banc banc;
    Json parti;
    // A pupil without the key counts as active. If several have left, the last one listed is kept,
    // and the texts expected below are his.
    for (const Json& e : soutien::toutes(banc.client, QStringLiteral("eleves")))
        if (e.value("is_active", true) == false) parti = e;
    ASSERT_TRUE(parti.is_object());
    // Its row in the workstation's mirror, its record opened from the pupils' list of the
    // workspace.
    banc.refleter(parti);
    // Declared after the bench whose client and mirror it points to, the workspace is destroyed
    // before them.
    soutien::EspaceOuvert poste(&banc.client, nullptr, banc.miroir.get(), banc.dossier.chemin());
    ressource::EcranRessource* liste = soutien::ouvrir_la_liste(*poste.e, QStringLiteral("eleves"));
    ASSERT_NE(liste, nullptr);
    auto* f = qobject_cast<fiche::FicheEleve*>(soutien::ouvrir_la_ligne(*poste.e, *liste, soutien::id(parti["id"])));
    ASSERT_NE(f, nullptr);
    const Champs civil = champs_de(essai_onglets::carte(f->page_profil, QStringLiteral("État civil")));
    ASSERT_EQ(civil.size(), 6u);
    EXPECT_EQ(civil.front(),
              (std::pair{QStringLiteral("ÉTAT"),
                         QStringLiteral("Départ de l'établissement — Parti à Sikasso avec sa famille")}));
    // The record's badge sums the state up in one word, while the civil status card gives the
    // reason for leaving.
    EXPECT_EQ(f->etat->text(), QStringLiteral("Inactif"));
    EXPECT_EQ(f->etat->ton, QStringLiteral("erreur"));
}

}  // namespace
