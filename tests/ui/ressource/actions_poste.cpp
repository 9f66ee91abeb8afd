// CTest label: actions
// The catalogue's decisions over a client whose answers the test writes: the rows an answer
// carries and the values it tells, the sentence of a list gesture with what the server counted,
// the confirmation of what cannot be undone, the one-line prompt, and the child page's names and
// its filter on a numeric parent key.
#include "soutien/poste_d_ecriture.h"
#include "ui/ressource/gestes_actions.h"

#include "catalogue/ressources.h"
#include "socle/valeurs.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/gestes_cadre.h"
#include "soutien/gestes_formulaire.h"
#include "ui/kit/modale.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using Poste = essai_enregistrement::PosteOuvert;
using essai_enregistrement::repondre;
using essai_enregistrement::Requete;

using essai_actions::action_de;
using essai_actions::choisir;
using essai_actions::decider;

namespace {

// The texts of a dialog's labels.
QStringList textes(QDialog& d) {
    // findChildren goes down through nested widgets too, so a question placed inside an inner
    // frame is still found. Empty labels are skipped, and the callers look for one exact text in
    // the list.
    QStringList t;
    for (QLabel* l : d.findChildren<QLabel*>())
        if (!l->text().isEmpty()) t << l->text();
    return t;
}

}  // namespace

// Both functions are called directly on JSON values, with no screen or client open, so a failure
// here points at the reading of the answer and not at the sending of the gesture.
TEST(Reponses, lignes_rendues_et_retour) {
    struct CasLignes {
        Json charge;
        QString cle;
        std::vector<QString> ids;
    };
    // With an empty key the answer itself is the row or the array of rows. An object counts when
    // its id reads as something: "", 0 and false give no row. In the mixed array the object
    // without id, the 3, the text and the null are passed over, leaving "a" and 7. With a key,
    // rows are looked for under that key, and an id at the top level does not stand in for them.
    const std::vector<CasLignes> lignes = {
        {Json{{"id", "a"}, {"statut", "validee"}}, {}, {"a"}},
        {Json{{"id", ""}}, {}, {}},
        {Json{{"id", 0}}, {}, {}},
        {Json{{"id", false}}, {}, {}},
        {Json::array({Json{{"id", "a"}}, Json{{"nom", "sans id"}}, 3, "texte", Json{{"id", 7}}, nullptr}),
         {},
         {"a", "7"}},
        {Json{{"fiches", Json::array({Json{{"id", "f1"}}, Json{{"id", "f2"}}})}, {"generees", 2}},
         "fiches",
         {"f1", "f2"}},
        // The key absent and no id of its own: nothing.
        {Json{{"generees", 2}}, "fiches", {}},
        {Json{{"id", "u"}}, "fiches", {}},
        {Json(), {}, {}},
        {Json("fait"), {}, {}},
        {Json(12), {}, {}},
    };
    for (const CasLignes& c : lignes) {
        std::vector<QString> lus;
        // The id is read as text, which is why the numeric id 7 is expected as "7".
        for (const Json& l : ressource::_lignes_rendues(c.charge, c.cle)) lus.push_back(valeurs::texte_de(l, "id"));
        EXPECT_EQ(lus, c.ids) << c.charge.dump() << " / " << c.cle.toStdString();
    }

    // An action built by hand: retour pairs a key of the answer with its wording, and the order of
    // the pairs is the order of the pieces in the sentence.
    ressources::Action a;
    a.libelle = QStringLiteral("Verser au bulletin");
    a.retour = {{QStringLiteral("versees"), QStringLiteral("notes versées")},
                {QStringLiteral("compte"), QStringLiteral("identifiant")}};
    struct CasRetour {
        Json charge;
        QString attendu;
    };
    // A number goes before its wording ("12 notes versées"), a text or a boolean after it
    // ("identifiant u-17", "identifiant oui"). Null, empty and absent values give no piece, and
    // with no piece left the whole result is empty, dash included. An array answer tells nothing,
    // even when its element holds the key.
    const std::vector<CasRetour> retours = {
        {Json{{"versees", 12}}, QStringLiteral(" — 12 notes versées")},
        {Json{{"versees", 12.5}}, QStringLiteral(" — 12.5 notes versées")},
        // Only the second key: only its piece, the label before the value.
        {Json{{"compte", "u-17"}}, QStringLiteral(" — identifiant u-17")},
        {Json{{"versees", 3}, {"compte", "u-17"}}, QStringLiteral(" — 3 notes versées, identifiant u-17")},
        {Json{{"versees", nullptr}, {"compte", ""}}, QString()},
        {Json{{"autre", 1}}, QString()},
        {Json{{"compte", true}}, QStringLiteral(" — identifiant oui")},
        {Json::array({Json{{"versees", 1}}}), QString()},
        {Json(), QString()},
    };
    for (const CasRetour& c : retours) EXPECT_EQ(ressource::_retour(a, c.charge), c.attendu) << c.charge.dump();
    // Without any pair in retour, a value present in the answer stays unsaid.
    a.retour.clear();
    EXPECT_EQ(ressource::_retour(a, Json{{"versees", 12}}), QString());
}

TEST(Gestes, geste_de_liste_dit_ce_que_le_serveur_a_compte) {
    // The answer has a count but no id, so it yields no row. Its session differs from the one
    // typed below, so the check on the request body cannot be met by the value answered.
    const auto calcules = [](const Requete&) { return repondre(200, Json{{"calcules", 12}, {"session", "normale"}}); };
    {
        // The university's lists, offered by the workspace of a school whose cycle is organised
        // in licence, master and doctorate.
        Poste universite;
        universite.reponse = calcules;
        // The rows lean on one another by id: school E1 lists cycle cy-lmd, whose organisation is
        // lmd. Both are in place before the screen is asked for.
        universite.banc.poser(QStringLiteral("cycles"), {Json{{"id", "cy-lmd"}, {"organisation", "lmd"}}});
        universite.banc.poser(QStringLiteral("ecoles"),
                              {Json{{"id", "E1"}, {"nom", "Lycée Senghor"}, {"cycles", Json::array({"cy-lmd"})}}});
        // The programme version the person picks in the form's list.
        universite.banc.poser(QStringLiteral("lmd-maquettes"),
                              {Json{{"id", "v1"}, {"parcours_nom", "Licence informatique"}}});
        ressource::EcranRessource* e = universite.ecran(QStringLiteral("lmd-resultats"));
        ASSERT_NE(e, nullptr);
        const ressources::Action& calculer = action_de(QStringLiteral("lmd-resultats"), QStringLiteral("Calculer"));
        // A list gesture needs no chosen row: nothing is selected before it is decided.
        ASSERT_TRUE(calculer.sur_la_liste());
        ASSERT_TRUE(decider(*e, calculer.libelle));
        formulaire::FormulaireRessource* f = e->formulaire_ouvert();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->titre->text(), QStringLiteral("Calculer"));
        // Opening the form sends nothing; the request leaves when the form is saved.
        EXPECT_TRUE(universite.requetes.empty());
        ASSERT_TRUE(soutien::remplir_et_enregistrer(f, Json{{"version", "v1"}, {"session", "rattrapage"}}));
        ASSERT_EQ(universite.requetes.size(), 1u);
        EXPECT_EQ(universite.requetes[0].methode, QStringLiteral("POST"));
        EXPECT_TRUE(universite.requetes[0].url.endsWith(QStringLiteral("/ressources/lmd-resultats/calculer/")));
        EXPECT_EQ(valeurs::texte_de(Poste::corps_de(universite.requetes[0]), "session"), QStringLiteral("rattrapage"));
        // The form is gone once the answer is accepted, and the result is told in the screen's
        // band.
        EXPECT_EQ(e->formulaire_ouvert(), nullptr);
        // Two separate counts: "0 ligne" comes from the rows found in the answer, here none, and
        // "12 étudiant(s) calculé(s)" from the value under calcules.
        EXPECT_EQ(e->bandeau->texte(), QStringLiteral("Calculer : fait — 0 ligne — 12 étudiant(s) calculé(s)."));
    }

    Poste p;
    // Rows under the action's key are counted and kept; rows chosen play no part.
    p.reponse = [](const Requete&) {
        // Two rows under "fiches" and no id at the top level, so the rows can be found through the
        // action's key alone.
        return repondre(
            200, Json{{"fiches", Json::array({Json{{"id", "f1"}, {"mois", 3}}, Json{{"id", "f2"}, {"mois", 3}}})}});
    };
    auto* fiches = p.ecran(QStringLiteral("fiches-paie"));
    ASSERT_NE(fiches, nullptr);
    // A payslip come meanwhile, as a synchronisation brings it; F5 shows it.
    p.banc.poser(QStringLiteral("fiches-paie"), {Json{{"id", "f0"}, {"mois", 2}}});
    soutien::actualiser(p.poste());
    choisir(*fiches, {QStringLiteral("f0")});
    ASSERT_TRUE(decider(*fiches, QStringLiteral("Générer le mois")));
    // Counted after the form is open, so that whatever was sent earlier does not disturb the check
    // for exactly one more request.
    const size_t avant = p.requetes.size();
    ASSERT_NE(fiches->formulaire_ouvert(), nullptr);
    // The typed value wins over nothing fixed; the form's values are the body.
    ASSERT_TRUE(soutien::remplir_et_enregistrer(fiches->formulaire_ouvert(), Json{{"mois", 3}, {"annee", 2026}}));
    ASSERT_EQ(p.requetes.size(), avant + 1);
    EXPECT_TRUE(p.requetes.back().url.endsWith(QStringLiteral("/ressources/fiches-paie/generer/")));
    // The 2 counts f1 and f2 from the answer; the chosen f0 is not part of it.
    EXPECT_EQ(fiches->bandeau->texte(), QStringLiteral("Générer le mois : fait — 2 lignes."));
    // f2 was never put in the mirror by the test: it can be read there because the answer's rows
    // were stored, with the single request already counted above.
    EXPECT_TRUE(p.banc.miroir->lire(QStringLiteral("fiches-paie"), QStringLiteral("f2")).has_value());
    // f0 from the refresh, then f1 and f2 from the answer, make three rows on screen.
    EXPECT_EQ(fiches->lignes.size(), 3u);
    // The list gesture leaves no current row, although f0 was chosen before it.
    EXPECT_TRUE(fiches->courant.isEmpty());
}

TEST(Gestes, ce_qui_ne_se_defait_pas_est_demande_d_abord) {
    Poste p;
    p.reponse = [](const Requete& r) {
        // The address ends in "/encaissements/v2/annuler/". Counted from the end, the section
        // after the last slash is empty, "annuler" is second and "v2" third, hence -3. The answer
        // thus carries the id of the row it was asked for.
        const QString id = r.url.section(QLatin1Char('/'), -3, -3);
        return repondre(
            200, Json{{"id", id.toStdString()}, {"eleve_nom", "Élève " + id.toStdString()}, {"statut", "annule"}});
    };
    std::vector<Json> versements;
    // The names match those the answers send back, so the question about v2 reads the same before
    // and after its row is rewritten by an answer.
    for (const char* id : {"v1", "v2", "v3"})
        versements.push_back(Json{{"id", id}, {"eleve_nom", std::string("Élève ") + id}, {"statut", "valide"}});
    p.banc.poser(QStringLiteral("encaissements"), versements);
    auto* e = p.ecran(QStringLiteral("encaissements"));
    ASSERT_NE(e, nullptr);
    const ressources::Action& annuler =
        action_de(QStringLiteral("encaissements"), QStringLiteral("Annuler le versement"));
    // The pair shows both sides of the decision: cancelling a payment counts as a danger,
    // validating a session does not.
    ASSERT_TRUE(ressource::_est_un_danger(annuler));
    ASSERT_FALSE(ressource::_est_un_danger(action_de(QStringLiteral("seances"), QStringLiteral("Valider"))));

    // Both variables are captured by reference and declared before the temporary Guichet, so they
    // outlive it. Changing reponse later changes how the next dialog is answered without
    // installing another one.
    QStringList questions;
    int reponse = QDialog::Rejected;
    modale::Guichet g;
    // The question read, then answered from the keyboard: Tab to its button and Return, or Escape.
    g.executer = [&](QDialog& d) {
        questions << textes(d);
        // The window below is noted before the dialog is answered, then made active again
        // afterwards, so that the next gestures find an active window as they would after a real
        // dialog.
        QWidget* dessous = d.parentWidget() ? d.parentWidget()->window() : nullptr;
        const int r = reponse == QDialog::Accepted ? soutien::repondre_au_clavier(d, {Qt::Key_Tab, Qt::Key_Return})
                                                   : soutien::repondre_au_clavier(d, {Qt::Key_Escape});
        if (dessous) QApplication::setActiveWindow(dessous);
        return r;
    };
    modale::GuichetTemporaire guichet(g);

    // No answer: nothing sent, queued or said.
    choisir(*e, {QStringLiteral("v1"), QStringLiteral("v2"), QStringLiteral("v3")});
    ASSERT_EQ(e->courants.size(), 3);
    ASSERT_TRUE(decider(*e, annuler.libelle));
    // With several rows the question gives their number and no name.
    EXPECT_TRUE(questions.contains(QStringLiteral("Annuler le versement sur 3 lignes ?")))
        << questions.join('|').toStdString();
    // A refusal must leave no trace in three places: no request sent, no operation waiting in the
    // queue, no sentence in the band. decider still returned true above, so its result does not
    // tell whether the gesture was carried out.
    EXPECT_TRUE(p.requetes.empty());
    EXPECT_EQ(p.file.nombre(), 0);
    EXPECT_TRUE(e->bandeau->texte().isEmpty());

    // Confirmed: one request per row, in table order.
    questions.clear();
    reponse = QDialog::Accepted;
    // The three rows are still chosen after the refusal, so the same gesture is decided again
    // without selecting anew.
    ASSERT_TRUE(decider(*e, annuler.libelle));
    ASSERT_EQ(p.requetes.size(), 3u);
    // Request i must be for row i + 1: index 0 ends in "/v1/annuler/", index 2 in "/v3/annuler/".
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(p.requetes[i].url.endsWith(QStringLiteral("/ressources/encaissements/v") + QString::number(i + 1) +
                                               QStringLiteral("/annuler/")));
    // Three answers give one sentence with the total, not one sentence per row.
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("Annuler le versement : fait sur 3 lignes."));

    // One row: the question names it.
    questions.clear();
    choisir(*e, {QStringLiteral("v2")});
    ASSERT_TRUE(decider(*e, annuler.libelle));
    EXPECT_TRUE(questions.contains(QStringLiteral("Annuler le versement sur « Élève v2 » ?")))
        << questions.join('|').toStdString();
    // A gesture on a row keeps that row current, unlike the list gesture on payslips, which clears
    // it.
    EXPECT_EQ(e->courant, QStringLiteral("v2"));
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("Annuler le versement : fait."));
}

TEST(Gestes, la_question_d_une_ligne_de_texte) {
    Poste p;
    p.reponse = [](const Requete&) { return repondre(200, Json{{"id", "t1"}, {"statut", "echouee"}}); };
    p.banc.poser(QStringLiteral("transactions-wave"),
                 {Json{{"id", "t1"}, {"wave_id", "T_1"}, {"statut", "en_attente"}}});
    auto* e = p.ecran(QStringLiteral("transactions-wave"));
    ASSERT_NE(e, nullptr);
    choisir(*e, {QStringLiteral("t1")});
    // tape is what the prompt returns, where none means it was abandoned; envoye is the motif
    // expected in the request. An abandoned prompt and an empty text are therefore different
    // cases.
    struct Cas {
        QString champ_libelle;
        std::optional<QString> tape;
        std::optional<std::string> envoye;  // none: nothing sent
    };
    // Spaces around the text are removed: "  Montant faux " is sent as "Montant faux". Three
    // spaces become an empty text, which is still sent; only the abandoned prompt stops the
    // request.
    const std::vector<Cas> cas = {
        {QStringLiteral("Motif du rejet"), std::nullopt, std::nullopt},
        {QStringLiteral("Motif du rejet"), QStringLiteral("   "), std::string()},
        {QStringLiteral("Motif du rejet"), QStringLiteral("  Montant faux "), std::string("Montant faux")},
        // No prompt of its own: the key itself is asked.
        {QString(), QStringLiteral("x"), std::string("x")},
    };
    for (const Cas& c : cas) {
        // Taken by value, so that the changes below touch this copy and leave the catalogue's
        // action as it is for the next turn and the other tests.
        ressources::Action a = action_de(QStringLiteral("transactions-wave"), QStringLiteral("Rejeter"));
        a.role.clear();
        a.champ_libelle = c.champ_libelle;
        // Two fixed values on purpose: motif is also the key the prompt fills, source is not, so
        // replacement and preservation are both seen in one body.
        a.corps = {{QStringLiteral("motif"), Json("fixe")}, {QStringLiteral("source"), Json("poste")}};
        // Declared inside the loop, they start empty at each turn: a prompt that was not shown
        // would fail the two checks below instead of passing on an earlier turn's texts.
        QString titre, question;
        modale::Guichet g;
        g.saisir_texte = [&](QWidget*, const QString& t, const QString& l, const QString&) {
            titre = t;
            question = l;
            return c.tape;
        };
        modale::GuichetTemporaire guichet(g);
        const size_t avant = p.requetes.size();
        // An action the catalogue does not hold (its prompt and fixed values varied), which no
        // button offers: given to the screen's decision itself.
        e->decider(a);
        // The title is the action's own label and does not depend on champ_libelle, which the last
        // case leaves empty.
        EXPECT_EQ(titre, QStringLiteral("Rejeter"));
        EXPECT_EQ(question, c.champ_libelle.isEmpty() ? QStringLiteral("motif") : c.champ_libelle);
        // For the abandoned prompt the count must not move, and there is no body to read, so the
        // turn ends here.
        if (!c.envoye) {
            EXPECT_EQ(p.requetes.size(), avant);
            continue;
        }
        ASSERT_EQ(p.requetes.size(), avant + 1);
        const Json corps = Poste::corps_de(p.requetes.back());
        // The typed text replaces the fixed value of its key; the others stay.
        EXPECT_EQ(corps["motif"], Json(*c.envoye));
        EXPECT_EQ(corps["source"], Json("poste"));
    }
}

TEST(PageEnfants, noms_fil_d_ariane_et_cle_numerique) {
    const ressources::Ressource* evaluations = ressources::trouver(QStringLiteral("evaluations"));
    const ressources::Ressource* programmes = ressources::trouver(QStringLiteral("programmes"));
    ASSERT_TRUE(evaluations && programmes);
    struct CasNom {
        Json ligne;
        QString attendu;
    };
    // titre comes before nom, and an empty titre gives way to nom; libelle serves when neither is
    // there. A boolean is read as "oui". A row with none of these gets a dash, its id never being
    // shown as a name.
    const std::vector<CasNom> noms = {
        {Json{{"titre", "Composition"}, {"nom", "Autre"}}, QStringLiteral("Composition")},
        {Json{{"titre", ""}, {"nom", "Par son nom"}}, QStringLiteral("Par son nom")},
        {Json{{"libelle", "Par son libellé"}}, QStringLiteral("Par son libellé")},
        {Json{{"titre", true}}, QStringLiteral("oui")},
        {Json{{"id", "x"}}, QStringLiteral("—")},
    };
    for (const CasNom& c : noms)
        EXPECT_EQ(ressource::nom_de_la_ligne_parente(evaluations, c.ligne), c.attendu) << c.ligne.dump();

    Poste p;
    // An evaluation whose marks the server keys by a number, and by its text.
    p.banc.poser(QStringLiteral("evaluations"), {Json{{"id", "42"}, {"titre", "Composition de français"}}});
    // The parent key is compared as whole text: 42 and "42" both belong to the evaluation, 43 does
    // not, and "420" would slip in if a common beginning were enough.
    p.banc.poser(QStringLiteral("notes"),
                 {Json{{"id", "n1"}, {"evaluation", 42}, {"eleve", "e1"}, {"valeur", "12.00"}},
                  Json{{"id", "n2"}, {"evaluation", "42"}, {"eleve", "e2"}, {"valeur", "9.50"}},
                  Json{{"id", "n3"}, {"evaluation", 43}, {"eleve", "e1"}, {"valeur", "15.00"}},
                  Json{{"id", "n4"}, {"evaluation", "420"}, {"eleve", "e3"}, {"valeur", "8.00"}}});
    auto* e = p.ecran(QStringLiteral("evaluations"));
    ASSERT_NE(e, nullptr);
    choisir(*e, {QStringLiteral("42")});
    ASSERT_EQ(e->courant, QStringLiteral("42"));
    // The row's child list opened by its button.
    QPushButton* notes = nullptr;
    // The pointer stays null if no button bears the name, and the assertion after the loop stops
    // the test before the click.
    for (const auto& [nom, b] : e->boutons_enfants)
        if (nom == QStringLiteral("notes")) notes = b;
    ASSERT_TRUE(notes);
    ASSERT_TRUE(notes->isVisible());
    soutien::cliquer(notes);
    ressource::PageDesEnfants* page = nullptr;
    // The page may come after the click returns, so it is looked for repeatedly, for at most 5000
    // ms. The lambda fills page by reference.
    soutien::attendre(
        [&] {
            page = p.poste().findChild<ressource::PageDesEnfants*>();
            return page != nullptr;
        },
        5000);
    ASSERT_NE(page, nullptr);
    // The filter holds the parent's id as text, "42", and must still keep n1, whose evaluation is
    // the number 42.
    EXPECT_EQ(page->ecran->filtre_parent, (Json{{"evaluation", "42"}}));
    EXPECT_FALSE(page->ecran->par_eleve);
    QStringList ids;
    for (const Json& l : page->ecran->lignes) ids << valeurs::texte_de(l, "id");
    // Sorted because the check is about which rows are kept, not the order in which the list shows
    // them.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("n1"), QStringLiteral("n2")}));
    // The heading joins the child list's title and the parent's name, here taken from the
    // evaluation's titre.
    EXPECT_EQ(page->ecran->entete->titre->text(), QStringLiteral("Relevé de notes · Composition de français"));
    QTest::keyClick(page, Qt::Key_Escape);

    // The breadcrumb: 44 characters whole, 50 cut to 43 and "…".
    const QString titre = ressources::trouver(QStringLiteral("chapitres"))->titre + QStringLiteral(" · ");
    for (const int longueur : {44, 50}) {
        // The name's length is worked out from the prefix, separator included, so that the whole
        // is exactly 44 or 50 characters whatever the catalogue's title is, provided the prefix is
        // shorter than that.
        const QString nom = QString(longueur - titre.size(), QLatin1Char('m'));
        auto* enfants =
            new ressource::PageDesEnfants(e, *ressources::trouver(QStringLiteral("chapitres")),
                                          QStringLiteral("programme"), Json{{"id", "p1"}, {"nom", nom.toStdString()}});
        const QString complet = titre + nom;
        ASSERT_EQ(complet.size(), longueur);
        // At 50 characters, the first 43 and the ellipsis make 44 again, the longest length left
        // whole.
        EXPECT_EQ(enfants->titre_court(), longueur == 44 ? complet : complet.left(43) + QStringLiteral("…"));
        // The cut concerns the short title; the parent's name is kept in full.
        EXPECT_EQ(enfants->nom_parent, nom);
        QTest::keyClick(enfants, Qt::Key_Escape);
    }
}

TEST(Gestes, identifiant_encode_et_petit_formulaire_avant_la_question) {
    Poste p;
    // The identifier holds three characters that have a meaning in an address, and the answer
    // returns it unencoded, as the row holds it.
    p.reponse = [](const Requete&) { return repondre(200, Json{{"id", "a/b?c#d"}, {"statut", "reussie"}}); };
    p.banc.poser(QStringLiteral("transactions-wave"),
                 {Json{{"id", "a/b?c#d"}, {"wave_id", "T_9"}, {"statut", "en_attente"}}});
    auto* e = p.ecran(QStringLiteral("transactions-wave"));
    ASSERT_NE(e, nullptr);
    choisir(*e, {QStringLiteral("a/b?c#d")});
    ASSERT_EQ(e->courant, QStringLiteral("a/b?c#d"));
    ASSERT_TRUE(decider(*e, QStringLiteral("Confirmer")));
    ASSERT_EQ(p.requetes.size(), 1u);
    // The slash becomes %2F, the question mark %3F and the hash %23. Left as they are, they would
    // add a path segment, open a query and open a fragment, and the request would no longer name
    // this row.
    EXPECT_TRUE(p.requetes[0].url.endsWith(QStringLiteral("/ressources/transactions-wave/a%2Fb%3Fc%23d/confirmer/")))
        << p.requetes[0].url.toStdString();
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("Confirmer : fait."));
    // Encoding belongs to the address: the screen still knows its row by the plain identifier.
    EXPECT_EQ(e->courant, QStringLiteral("a/b?c#d"));

    // Offline, the queued gesture keeps the identifier as it is for the repair of its row.
    p.reponse = nullptr;
    ASSERT_TRUE(decider(*e, QStringLiteral("Confirmer")));
    // The queued operation is found by its method and path, where the identifier is encoded, while
    // objet below holds it plain. A lookup of the row with the encoded form would find nothing.
    const auto op = p.file.operation(QStringLiteral("POST:/ressources/transactions-wave/a%2Fb%3Fc%23d/confirmer/"));
    ASSERT_TRUE(op);
    EXPECT_EQ(op->objet, QStringLiteral("a/b?c#d"));

    // A small form and a one-line question: only the form, and its typed value wins over a fixed one.
    ressources::Action a = action_de(QStringLiteral("transactions-wave"), QStringLiteral("Rejeter"));
    a.role.clear();
    // The fixed value has the same key as the form's field, so the body can show which of the two
    // wins.
    a.corps = {{QStringLiteral("motif"), Json("fixe")}};
    a.champs = {ressources::Champ{.cle = QStringLiteral("motif"), .libelle = QStringLiteral("Motif")}};
    // The prompt would answer "jamais": should it be asked, the counter tells it.
    int questions = 0;
    modale::Guichet g;
    g.saisir_texte = [&](QWidget*, const QString&, const QString&, const QString&) {
        ++questions;
        return std::optional<QString>(QStringLiteral("jamais"));
    };
    modale::GuichetTemporaire guichet(g);
    e->decider(a);  // an action the catalogue does not hold, which no button offers
    EXPECT_EQ(questions, 0);
    ASSERT_NE(e->formulaire_ouvert(), nullptr);
    // The client is still offline here, so the saved form ends in the queue, and the body is read
    // from the operation and not from a request.
    ASSERT_TRUE(soutien::remplir_et_enregistrer(e->formulaire_ouvert(), Json{{"motif", "Tapé"}}));
    const auto rejet = p.file.operation(QStringLiteral("POST:/ressources/transactions-wave/a%2Fb%3Fc%23d/rejeter/"));
    ASSERT_TRUE(rejet);
    EXPECT_EQ(rejet->corps["motif"], Json("Tapé"));
}
