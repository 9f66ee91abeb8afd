// CTest label: moyennes_exactes
// « Arrêter les bulletins » on the report cards' screen says how many cards the server wrote; the
// class council opened over them shows each pupil's average and rank as the test computes them
// from the API's rows, and, left open, follows the cards stopped again after a mark changed
// elsewhere once the workstation has them (F5 on the page).
#include "soutien/moyennes_attendues.h"
#include "ui/regles/soutien_bulletins.h"
#include "ui/ressource/gestes_actions.h"

#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/gestes_formulaire.h"
#include "soutien/poste_d_ecriture.h"
#include "soutien/poste_sur_sa_demo.h"
#include "soutien/ressource_sur_miroir.h"
#include "stockage/attente.h"
#include "synchro/synchro.h"
#include "ui/enseignant/conseil.h"

#include <QComboBox>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <tuple>

namespace {

using essai_bulletins::id;
using essai_bulletins::texte;

const QStringList TIREES = {QStringLiteral("ecoles"),  QStringLiteral("annees-scolaires"), QStringLiteral("periodes"),
                            QStringLiteral("classes"), QStringLiteral("eleves"),           QStringLiteral("bulletins")};

struct Poste : essai_ressource::PosteSurSaDemo {
    void tirer() { synchro::tirer(*client, *banc.miroir, TIREES); }
    ressource::EcranRessource* ecran(const QString& nom, const QString& ecole) {
        if (!espace) {
            espace = std::make_unique<soutien::EspaceOuvert>(client.get(), nullptr, banc.miroir.get(),
                                                             banc.dossier.chemin(), QSize(1366, 768));
            if (espace->e->selecteur) soutien::prendre_la_donnee(espace->e->selecteur, ecole);
        }
        ressource::EcranRessource* e = soutien::ouvrir_la_liste(*espace->e, nom);
        if (e) e->file = file.get();
        return e;
    }
    attendues::Classe attendu(const QString& classe, const QString& periode) {
        attendues::Lignes r;
        r.classe = client->get(QStringLiteral("/ressources/classes/") + classe + QStringLiteral("/"));
        r.formule = client->get(QStringLiteral("/ressources/formules-moyenne/") + texte(r.classe, "formule_moyenne") +
                                QStringLiteral("/"));
        r.matieres_niveau = lignes(QStringLiteral("matieres-niveau"));
        for (const Json& e : lignes(QStringLiteral("evaluations")))
            if (texte(e, "classe") == classe && texte(e, "periode") == periode) r.evaluations.push_back(e);
        std::set<QString> ids;
        for (const Json& e : r.evaluations) ids.insert(texte(e, "id"));
        for (const Json& n : lignes(QStringLiteral("notes")))
            if (ids.count(texte(n, "evaluation"))) r.notes[texte(n, "evaluation")].push_back(n);
        return attendues::calculer(r);
    }
};

QString rang_ecrit(long long r) { return r == 1 ? QStringLiteral("1er") : QString::number(r) + QLatin1Char('e'); }

// The page's lines against the computation: each (name, average, rank) shown is a card's (two
// pupils may share a name).
void comparer(const conseil::PageConseil& page, const attendues::Classe& a, const std::map<QString, QString>& noms) {
    ASSERT_EQ(page.tableau->rowCount(), static_cast<int>(noms.size()));
    std::multiset<std::tuple<QString, QString, QString>> montre, attendu;
    for (int r = 0; r < page.tableau->rowCount(); ++r)
        montre.insert({soutien::texte_de_cellule(page.tableau, r, conseil::ELEVE),
                       soutien::texte_de_cellule(page.tableau, r, conseil::MOYENNE),
                       soutien::texte_de_cellule(page.tableau, r, conseil::RANG)});
    for (const auto& [eleve, nom] : noms) {
        const auto el = a.eleves.find(eleve);
        ASSERT_NE(el, a.eleves.end()) << nom.toStdString();
        ASSERT_TRUE(el->second.moyenne.has_value()) << nom.toStdString();
        attendu.insert({nom, attendues::ecrite(*el->second.moyenne), rang_ecrit(el->second.rang)});
    }
    EXPECT_EQ(montre, attendu);
}

TEST(ConseilSuit, arreter_dit_ses_lignes_et_le_conseil_ouvert_suit_les_nouvelles_cartes) {
    Poste p;
    Json classe;
    for (const Json& c : p.lignes(QStringLiteral("classes")))
        if (texte(c, "nom") == QStringLiteral("1re année A") && texte(c, "annee_libelle") == QLatin1String("2026-2027"))
            classe = c;
    ASSERT_TRUE(classe.is_object());
    Json periode;
    for (const Json& x : p.client->get(QStringLiteral("/periodes/?classe=") + id(classe["id"])))
        if (valeurs::champ(x, "ordre") == 1) periode = x;
    ASSERT_TRUE(periode.is_object());
    p.tirer();
    ressource::EcranRessource* e = p.ecran(QStringLiteral("bulletins"), texte(classe, "ecole"));
    ASSERT_NE(e, nullptr);

    // « Arrêter les bulletins » from its button and its small form: the count of cards written.
    ASSERT_TRUE(essai_actions::decider(*e, QStringLiteral("Arrêter les bulletins")));
    ASSERT_TRUE(soutien::remplir_et_enregistrer(e->formulaire_ouvert(),
                                                Json{{"classe", classe["id"]}, {"periode", periode["id"]}}));
    std::map<QString, QString> noms;  // pupil -> name, of the class's cards of the term
    QString une_carte;
    for (const Json& b : p.lignes(QStringLiteral("bulletins")))
        if (texte(b, "classe") == id(classe["id"]) && texte(b, "periode") == id(periode["id"])) {
            noms[texte(b, "eleve")] = texte(b, "eleve_nom");
            une_carte = texte(b, "id");
        }
    ASSERT_EQ(noms.size(), 24u);
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("Arrêter les bulletins : fait — 24 lignes."));

    // The council opened over the cards, from one of them.
    ASSERT_TRUE(essai_enregistrement::cliquer_la_ligne(*e, une_carte));
    soutien::cliquer(e->bouton_conseil);
    conseil::PageConseil* page = nullptr;
    for (conseil::PageConseil* c : p.espace->e->findChildren<conseil::PageConseil*>())
        if (!c->est_finie() && c->isVisible()) page = c;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->classe(), id(classe["id"]));
    EXPECT_EQ(page->periode(), id(periode["id"]));
    comparer(*page, p.attendu(id(classe["id"]), id(periode["id"])), noms);

    // Elsewhere, the last pupil's marks of the term raised to the top of their scale and the
    // cards stopped again.
    const attendues::Classe avant = p.attendu(id(classe["id"]), id(periode["id"]));
    QString dernier;
    long long rang_max = 0;
    for (const auto& [eleve, el] : avant.eleves)
        if (el.rang > rang_max) {
            rang_max = el.rang;
            dernier = eleve;
        }
    ASSERT_FALSE(dernier.isEmpty());
    // A new test of coefficient 5 in the class's first subject, the top of its scale for him alone.
    const Json matieres = p.client->get(QStringLiteral("/classes/") + id(classe["id"]) + QStringLiteral("/matieres/"));
    ASSERT_TRUE(matieres.is_array() && !matieres.empty());
    const Json ev =
        p.client->post(QStringLiteral("/evaluations/"), Json{{"classe", classe["id"]},
                                                             {"matiere", matieres.front()["id"]},
                                                             {"periode", periode["id"]},
                                                             {"titre", "Interrogation de rattrapage"},
                                                             {"type_eval", "interrogation"},
                                                             {"date", texte(periode, "date_debut").toStdString()},
                                                             {"bareme", "10"},
                                                             {"coefficient", "5"}});
    p.client->post(
        QStringLiteral("/evaluations/") + texte(ev, "id") + QStringLiteral("/notes/"),
        Json{{"notes", Json::array({Json{{"eleve", json::utf8(dernier)}, {"valeur", "10"}, {"absent", false}}})}});
    p.client->post(QStringLiteral("/ressources/bulletins/arreter/"),
                   Json{{"classe", classe["id"]}, {"periode", periode["id"]}});
    const attendues::Classe apres = p.attendu(id(classe["id"]), id(periode["id"]));
    ASSERT_LT(apres.eleves.at(dernier).rang, avant.eleves.at(dernier).rang);

    // The workstation receives them, F5 on the open page: it shows the new figures.
    p.tirer();
    soutien::touche(Qt::Key_F5, Qt::NoModifier, page);
    comparer(*page, apres, noms);
}

}  // namespace

namespace {

// « Nouvelle classe »: the level chosen, the form shows its cycle's scale and formula; saved so,
// the class is marked on that scale.
TEST(ConseilSuit, une_nouvelle_classe_prend_le_bareme_et_la_formule_de_son_cycle) {
    Poste p;
    Json modele;
    for (const Json& c : p.lignes(QStringLiteral("classes")))
        if (texte(c, "nom") == QStringLiteral("6e année A") && texte(c, "annee_libelle") == QLatin1String("2026-2027"))
            modele = c;
    ASSERT_TRUE(modele.is_object());
    const Json niveau = p.client->get(QStringLiteral("/ressources/niveaux/") + texte(modele, "niveau") + "/");
    const Json cycle = p.client->get(QStringLiteral("/ressources/cycles/") + texte(niveau, "cycle") + "/");
    const auto bareme = attendues::Fraction::de_json(valeurs::champ(cycle, "bareme_defaut"));
    ASSERT_TRUE(bareme.has_value());
    synchro::tirer(*p.client, *p.banc.miroir,
                   {QStringLiteral("ecoles"), QStringLiteral("annees-scolaires"), QStringLiteral("classes"),
                    QStringLiteral("niveaux"), QStringLiteral("cycles"), QStringLiteral("filieres"),
                    QStringLiteral("formules-moyenne"), QStringLiteral("enseignants")});
    ressource::EcranRessource* e = p.ecran(QStringLiteral("classes"), texte(modele, "ecole"));
    ASSERT_NE(e, nullptr);
    formulaire::FormulaireRessource* f = essai_enregistrement::nouveau(*e);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(soutien::prendre_la_donnee(qobject_cast<QComboBox*>(f->widget(QStringLiteral("niveau"))),
                                           texte(modele, "niveau")));
    const Json lu = f->corps_du_formulaire();
    const auto sur = attendues::Fraction::de_json(valeurs::champ(lu, "note_sur"));
    ASSERT_TRUE(sur.has_value()) << lu.dump();
    EXPECT_EQ(sur->centiemes(), bareme->centiemes());
    EXPECT_EQ(texte(lu, "formule_moyenne"), texte(cycle, "formule_defaut"));
    ASSERT_TRUE(soutien::remplir_et_enregistrer(f, Json{{"nom", "6e année N"}}));
    Json creee;
    for (const Json& c : p.lignes(QStringLiteral("classes")))
        if (texte(c, "nom") == QStringLiteral("6e année N")) creee = c;
    ASSERT_TRUE(creee.is_object());
    EXPECT_EQ(attendues::Fraction::de_json(valeurs::champ(creee, "note_sur"))->centiemes(), bareme->centiemes());
    EXPECT_EQ(texte(creee, "formule_moyenne"), texte(cycle, "formule_defaut"));
}

}  // namespace
