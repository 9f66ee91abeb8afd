// CTest label: annee_en_mouvement
// The council of a class a pupil left during the term, and that of the class he joined, opened
// on the workstation from the report cards' screen over the cards stopped after his move (by his
// enrolment): each shows one line per pupil the class enrols, with the average and « Ne » rank
// the test computes from the API's rows, the pupil who left on none of the first and on the
// second.
#include "soutien/moyennes_attendues.h"
#include "ui/regles/soutien_bulletins.h"

#include "soutien/clavier_souris.h"
#include "soutien/ecole_septembre.h"
#include "soutien/espace_ouvert.h"
#include "soutien/poste_d_ecriture.h"
#include "soutien/poste_sur_sa_demo.h"
#include "soutien/ressource_sur_miroir.h"
#include "stockage/attente.h"
#include "synchro/synchro.h"
#include "ui/enseignant/conseil.h"

#include <QTableWidget>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <tuple>

namespace {

using essai_bulletins::texte;

const QStringList TIREES = {QStringLiteral("ecoles"),  QStringLiteral("annees-scolaires"), QStringLiteral("periodes"),
                            QStringLiteral("classes"), QStringLiteral("eleves"),           QStringLiteral("bulletins")};

QString texte_de_cellule(const QTableWidget* t, int r, int c) {
    const QTableWidgetItem* it = t->item(r, c);
    return it ? it->text() : QString();
}

QString rang_ecrit(long long r) { return r == 1 ? QStringLiteral("1er") : QString::number(r) + QLatin1Char('e'); }

struct Poste : essai_ressource::PosteSurSaDemo {
    // The pupils the class enrols by the API's enrolments, and the rows its cards count: their
    // marks of the term, on the class's evaluations and on those of a class one of them left.
    std::pair<std::set<QString>, attendues::Lignes> rangs(const QString& classe, const QString& periode) {
        std::set<QString> siens;
        for (const Json& i : lignes(QStringLiteral("inscriptions")))
            if (texte(i, "classe") == classe && texte(i, "statut") != QLatin1String("annulee"))
                siens.insert(texte(i, "eleve"));
        attendues::Lignes r;
        r.classe = client->get(QStringLiteral("/ressources/classes/") + classe + QStringLiteral("/"));
        r.formule = client->get(QStringLiteral("/ressources/formules-moyenne/") + texte(r.classe, "formule_moyenne") +
                                QStringLiteral("/"));
        r.matieres_niveau = lignes(QStringLiteral("matieres-niveau"));
        std::map<QString, Json> du_terme;
        for (const Json& ev : lignes(QStringLiteral("evaluations")))
            if (texte(ev, "periode") == periode) du_terme[texte(ev, "id")] = ev;
        std::set<QString> vues;
        for (const Json& n : lignes(QStringLiteral("notes"))) {
            const auto ev = du_terme.find(texte(n, "evaluation"));
            if (ev == du_terme.end() || !siens.count(texte(n, "eleve"))) continue;
            if (vues.insert(ev->first).second) r.evaluations.push_back(ev->second);
            r.notes[ev->first].push_back(n);
        }
        return {siens, r};
    }
};

// The council of a class and term opened from one of its cards on the report cards' screen.
conseil::PageConseil* ouvrir_le_conseil(Poste& p, ressource::EcranRessource& e, const QString& carte) {
    if (!essai_enregistrement::cliquer_la_ligne(e, carte)) return nullptr;
    soutien::cliquer(e.bouton_conseil);
    for (conseil::PageConseil* c : p.espace->e->findChildren<conseil::PageConseil*>())
        if (!c->est_finie() && c->isVisible()) return c;
    return nullptr;
}

}  // namespace

TEST(AnneeEnMouvementConseil, LeConseilDeChaqueClasseCompteSesInscrits) {
    Poste p;
    const soutien::EcoleSeptembre& e = soutien::creer_ecole_septembre(p.instance);
    const QString& depart = e.classe_1a;
    const QString& arrivee = e.classe_1b;
    const QString& s1 = e.semestres.front();
    const QString eleve = e.eleves.at(depart).front();

    // Stopped once, then he changes class by his enrolment, then stopped again.
    for (const QString& c : {depart, arrivee})
        p.client->post(QStringLiteral("/ressources/bulletins/arreter/"),
                       Json{{"classe", json::utf8(c)}, {"periode", json::utf8(s1)}});
    p.client->envoyer(QStringLiteral("PATCH"),
                      QStringLiteral("/ressources/inscriptions/") + e.inscriptions.at(eleve) + "/",
                      Json{{"classe", json::utf8(arrivee)}});
    for (const QString& c : {depart, arrivee})
        p.client->post(QStringLiteral("/ressources/bulletins/arreter/"),
                       Json{{"classe", json::utf8(c)}, {"periode", json::utf8(s1)}});
    synchro::tirer(*p.client, *p.banc.miroir, TIREES);

    p.espace = std::make_unique<soutien::EspaceOuvert>(p.client.get(), nullptr, p.banc.miroir.get(),
                                                       p.banc.dossier.chemin(), QSize(1366, 768));
    if (p.espace->e->selecteur) soutien::prendre_la_donnee(p.espace->e->selecteur, e.ecole);
    ressource::EcranRessource* liste = soutien::ouvrir_la_liste(*p.espace->e, QStringLiteral("bulletins"));
    ASSERT_NE(liste, nullptr);
    liste->file = p.file.get();

    for (const QString& classe : {depart, arrivee}) {
        const auto [siens, rangs] = p.rangs(classe, s1);
        SCOPED_TRACE(texte(rangs.classe, "nom").toStdString());
        EXPECT_EQ(siens.count(eleve), classe == arrivee ? 1u : 0u);
        const attendues::Classe calcul = attendues::calculer(rangs);
        std::map<QString, QString> noms;
        QString une_carte;
        for (const Json& b : p.lignes(QStringLiteral("bulletins")))
            if (texte(b, "classe") == classe && texte(b, "periode") == s1) {
                noms[texte(b, "eleve")] = texte(b, "eleve_nom");
                une_carte = texte(b, "id");
            }
        ASSERT_EQ(noms.size(), siens.size());
        conseil::PageConseil* page = ouvrir_le_conseil(p, *liste, une_carte);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->classe(), classe);
        // One line per pupil it enrols, each with the computed average and rank.
        ASSERT_EQ(page->tableau->rowCount(), static_cast<int>(siens.size()));
        std::multiset<std::tuple<QString, QString, QString>> montre, attendu;
        for (int r = 0; r < page->tableau->rowCount(); ++r)
            montre.insert({texte_de_cellule(page->tableau, r, conseil::ELEVE),
                           texte_de_cellule(page->tableau, r, conseil::MOYENNE),
                           texte_de_cellule(page->tableau, r, conseil::RANG)});
        for (const QString& un : siens) {
            const auto el = calcul.eleves.find(un);
            if (el == calcul.eleves.end() || !el->second.moyenne) {
                // No average: an empty cell, a dash for the rank.
                attendu.insert({noms.at(un), QString(), QStringLiteral("—")});
                continue;
            }
            attendu.insert({noms.at(un), attendues::ecrite(*el->second.moyenne), rang_ecrit(el->second.rang)});
        }
        EXPECT_EQ(montre, attendu);
        // Back to the list for the other class.
        soutien::touche(Qt::Key_Escape, Qt::NoModifier, page);
        ASSERT_TRUE(soutien::attendre([&] { return liste->isVisible(); }, 20000));
    }
}
