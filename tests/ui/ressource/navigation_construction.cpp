// CTest label: navigation
// The workspace built over a mirror fixture and a stored profile: the person, the screens, the
// rail and its tools, the columns, the first screen; and the two degraded roads (no person, no
// mirror).
#include "ui/cadre/banc.h"

#include "soutien/acces/cadre.h"
#include "soutien/clavier_souris.h"
#include "ui/kit/modale.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace navigation_tests;
using espace::Espace;

QStringList codes_de(const QList<menu::Entree>& entrees) {
    QStringList codes;
    for (const menu::Entree& e : entrees) codes.append(e.code);
    return codes;
}

TEST(Construction, l_espace_est_bati_dans_l_ordre) {
    Banc banc;
    banc.retenir_la_synchro = true;
    banc.remplir();
    auto espace = banc.construire();

    // The person comes from the stored profile; the only school becomes the viewed one.
    ASSERT_TRUE(espace->compte.has_value());
    EXPECT_EQ(espace->compte->nom_complet, QStringLiteral("Amina Diallo"));
    EXPECT_EQ(banc.client->ecole, QStringLiteral("1"));
    EXPECT_EQ(espace->selecteur, nullptr);

    // Entries: the served "eleves" gives way to the mirror's, the sub-page of cycles is hidden.
    const QStringList panneau = codes_de(espace->entrees);
    EXPECT_TRUE(panneau.contains(QStringLiteral("accueil")));
    EXPECT_TRUE(panneau.contains(QStringLiteral("r:eleves")));
    EXPECT_FALSE(panneau.contains(QStringLiteral("eleves")));
    EXPECT_FALSE(panneau.contains(QStringLiteral("r:seuils-passage")));
    EXPECT_EQ(codes_de(espace->cachees), QStringList{QStringLiteral("r:seuils-passage")});

    // One screen per entry and hidden entry, made at its first opening: built, the workspace holds
    // the first one alone, loaded; each other one is made, in the stack, when it opens.
    EXPECT_EQ(espace->codes_des_ecrans.size(), espace->entrees.size() + espace->cachees.size());
    ASSERT_EQ(espace->ecrans.size(), 1);
    EXPECT_EQ(espace->ecrans.first(), espace->pages->currentWidget());
    EXPECT_TRUE(espace->ecrans.first()->servi.has_value());
    const QString premier_code = espace->ecrans.firstKey();

    // The rail: one entry per group, tooltips with the group's key; then the five tools.
    ASSERT_FALSE(espace->groupes.isEmpty());
    QStringList cles;
    for (const auto& [g, e] : espace->groupes) cles.append(g.cle);
    EXPECT_EQ(espace->rail->cles(), cles);
    const QString touche1 = widgets::touche_de(QStringLiteral("groupe:1"));
    const menu::Groupe& premier = espace->groupes.first().first;
    EXPECT_EQ(espace->rail->bouton(premier.cle)->toolTip(),
              touche1.isEmpty() ? premier.libelle : premier.libelle + " (" + touche1 + ")");
    EXPECT_EQ(espace->bouton_synchro->text(), QStringLiteral("⟳"));
    // Built over a mirror for an instance that declares resources: the first synchronisation
    // has started, the button waits for its end.
    EXPECT_FALSE(espace->bouton_synchro->isEnabled());
    EXPECT_EQ(espace->bouton_synchro->toolTip(), QStringLiteral("Synchronisation en cours…"));
    // The search glyph comes from the icon set, like the entries' icons.
    EXPECT_TRUE(espace->bouton_recherche->text().isEmpty());
    EXPECT_FALSE(espace->bouton_recherche->icon().isNull());
    EXPECT_EQ(espace->bouton_recherche->toolTip(),
              "Rechercher ou commander (" + widgets::touche_de(QStringLiteral("palette")) + ")");
    EXPECT_EQ(espace->bouton_aide->text(), QStringLiteral("?"));
    const bool sombre = theme::Theme::actuel().est_sombre();
    EXPECT_EQ(espace->bouton_mode->text(), sombre ? QStringLiteral("☀") : QStringLiteral("☾"));
    QStringList modes;
    QObject::connect(espace.get(), &Espace::mode_demande, [&](const QString& m) { modes.append(m); });
    soutien::montrer(*espace);
    soutien::cliquer(espace->bouton_mode);
    EXPECT_EQ(modes, QStringList{sombre ? QStringLiteral("clair") : QStringLiteral("sombre")});

    // The columns: rail, panel, then breadcrumb, archive banner and stack; the bar under all.
    auto* racine = qobject_cast<QBoxLayout*>(espace->layout());
    ASSERT_NE(racine, nullptr);
    EXPECT_EQ(racine->itemAt(1)->widget(), espace->barre);
    auto* colonnes = qobject_cast<QBoxLayout*>(racine->itemAt(0)->layout());
    ASSERT_NE(colonnes, nullptr);
    EXPECT_EQ(colonnes->itemAt(0)->widget(), espace->rail);
    EXPECT_EQ(colonnes->itemAt(1)->widget(), espace->volet);
    auto* droite = qobject_cast<QBoxLayout*>(colonnes->itemAt(2)->layout());
    ASSERT_NE(droite, nullptr);
    EXPECT_EQ(droite->itemAt(0)->widget(), espace->fil);
    EXPECT_EQ(droite->itemAt(1)->widget(), espace->bandeau_annee);
    EXPECT_EQ(droite->itemAt(2)->widget(), espace->pages);
    EXPECT_EQ(espace->bandeau_annee->objectName(), QStringLiteral("bandeau_annee"));
    EXPECT_TRUE(espace->bandeau_annee->texte().isEmpty());
    EXPECT_EQ(espace->bouton_flottant->parentWidget(), espace->pages);
    EXPECT_EQ(espace->bouton_flottant->objectName(), QStringLiteral("BoutonRecherche"));
    EXPECT_TRUE(espace->barre->texte().contains(QStringLiteral("Mirevo · Lycée Senghor")));
    EXPECT_FALSE(espace->repartiteur().raccourcis.isEmpty());

    // The first group is open, its first screen is the first step of the history.
    const QString code = espace->groupes.first().second.first().code;
    EXPECT_EQ(espace->rail->active(), premier.cle);
    EXPECT_EQ(espace->volet->liste->currentItem()->text(), espace->groupes.first().second.first().libelle);
    ASSERT_EQ(espace->historique.size(), 1);
    EXPECT_EQ(espace->position, 0);
    EXPECT_EQ(espace->historique.first().code, code);
    EXPECT_EQ(espace->historique.first().widget, espace->ecran_de(code));
    EXPECT_EQ(espace->recents, QStringList{code});
    EXPECT_EQ(espace->code_courant(), code);
    EXPECT_TRUE(essai::acces(*espace)._rejeu_en_cours());
    // The home screen read the account from what was kept, without answer: it said so.
    EXPECT_FALSE(essai::acces(*espace)._etait_en_ligne());

    // Each other screen is made, in the stack, when it opens.
    for (const QString& c : espace->codes_des_ecrans) {
        SCOPED_TRACE(c.toStdString());
        const bool deja = espace->ecrans.contains(c);
        espace->aller_a(c);
        ecran::EcranMetier* e = espace->ecrans.value(c);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(deja, c == premier_code);
        EXPECT_GE(espace->pages->indexOf(e), 0);
        EXPECT_EQ(e->file, banc.file.get());
        EXPECT_EQ(e->miroir, banc.miroir.get());
        EXPECT_FALSE(e->droits.has_value());  // the profile sent no rights
        EXPECT_EQ(espace->ecran_courant(), e);
    }
    EXPECT_EQ(espace->ecrans.size(), espace->codes_des_ecrans.size());
    EXPECT_NE(qobject_cast<ressource::EcranRessource*>(espace->ecrans.value(QStringLiteral("r:eleves"))), nullptr);
}

// What the screens say reaches the workspace; each key is bound once, or no shortcut would fire.
TEST(Construction, les_signaux_des_ecrans_et_les_touches_sont_branches) {
    Banc banc;
    banc.remplir();
    auto espace = banc.construire();
    auto* eleves = qobject_cast<ressource::EcranRessource*>(espace->ecran_de(QStringLiteral("r:eleves")));
    ASSERT_NE(eleves, nullptr);
    Q_EMIT eleves->ouvrir_ressource(QStringLiteral("eleves"), {{QStringLiteral("_voir"), QStringLiteral("11")}});
    // The row's record page over the screen (the stand-in until the record windows come).
    ASSERT_TRUE(eleves->fiche);
    EXPECT_EQ(espace->ecran_courant(), eleves->fiche.data());
    EXPECT_EQ(eleves->courant, QStringLiteral("11"));
    // The first synchronisation, started at construction, ends first (no answer); while it runs
    // the link keeps its progress text.
    for (QDeadlineTimer fin(20000); essai::acces(*espace)._rejeu_en_cours() && !fin.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(essai::acces(*espace)._rejeu_en_cours());
    Q_EMIT eleves->reseau(false, QStringLiteral("pas de réponse"));
    EXPECT_FALSE(essai::acces(*espace)._etait_en_ligne());
    EXPECT_TRUE(espace->barre->texte().contains(QStringLiteral("Hors ligne · pas de réponse")));

    QList<QKeySequence> touches;
    for (QShortcut* r : espace->repartiteur().raccourcis) {
        EXPECT_FALSE(touches.contains(r->key())) << r->key().toString().toStdString();
        touches.append(r->key());
    }
    EXPECT_TRUE(touches.contains(QKeySequence(QStringLiteral("Ctrl+B"))));
    EXPECT_TRUE(touches.contains(QKeySequence(QStringLiteral("Alt+Left"))));
}

// With a choice of schools, the school remembered for the account is viewed again when it is one
// of the person's; an empty remembered view leaves the client as it is.
TEST(Construction, le_regard_retenu_choisit_l_ecole) {
    struct Cas {
        const char* regard;
        const char* ecole;
    };
    for (const Cas& c : {Cas{"2", "2"}, Cas{"9", ""}, Cas{"", ""}}) {
        SCOPED_TRACE(c.regard);
        Banc banc;
        Json moi = profil();
        moi["ecoles"] = Json::parse(R"([{"id": "1", "nom": "Lycée Senghor"}, {"id": "2", "nom": "Université"}])");
        banc.remplir(true, moi);
        auto espace = banc.construire({.regard = {QString::fromLatin1(c.regard), QString()}});
        EXPECT_EQ(banc.client->ecole, QString::fromLatin1(c.ecole));
        EXPECT_EQ(essai::acces(*espace)._regard_retenu().first, QString::fromLatin1(c.regard));
    }
}

// Without a person nothing is said: no rights, no school settled, the fallback menu.
TEST(Construction, sans_personne_l_espace_se_bati_quand_meme) {
    Banc banc;
    banc.remplir();
    banc.cache->vider();
    auto espace = banc.construire();
    EXPECT_FALSE(espace->compte.has_value());
    EXPECT_TRUE(banc.client->ecole.isEmpty());
    EXPECT_FALSE(espace->codes_des_ecrans.isEmpty());
    EXPECT_EQ(espace->historique.size(), 1);
    for (const QString& code : espace->codes_des_ecrans) espace->aller_a(code);
    EXPECT_EQ(espace->ecrans.size(), espace->codes_des_ecrans.size());
    for (ecran::EcranMetier* e : std::as_const(espace->ecrans)) EXPECT_FALSE(e->droits.has_value());
}

// Without a mirror: no resource screen, no hidden sub-page, nothing hidden for the university.
TEST(Construction, sans_miroir_ni_ressources_ni_sous_pages) {
    Banc banc;
    banc.remplir(false);
    auto espace = banc.construire();
    for (const QString& code : espace->codes_des_ecrans)
        EXPECT_FALSE(code.startsWith(QStringLiteral("r:"))) << code.toStdString();
    EXPECT_TRUE(espace->cachees.isEmpty());
    EXPECT_TRUE(espace->est_universitaire());
    EXPECT_EQ(codes_de(essai::acces(*espace)._visibles()), codes_de(espace->entrees));
}

// The payroll preview: offered from revision 38 with the right, or with no person at all.
TEST(Construction, l_apercu_de_paie_suit_la_revision_et_le_droit) {
    struct Cas {
        const char* nom;
        int revision;
        const char* droits;  // nullptr: none sent
        bool offert;
    };
    const Cas cas[] = {
        {"révision 38 et le droit", 38, R"(["compta_resultats", "paie"])", true},
        {"révision 37", 37, R"(["compta_resultats", "paie"])", false},
        // The payslips need that very right to be read: no screen, no action, no error.
        {"sans le droit", 40, R"(["paie"])", false},
        {"droits inconnus", 38, nullptr, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Banc banc;
        banc.capacites.revision = c.revision;
        banc.capacites.ressources.append(QStringLiteral("fiches-paie"));
        Json moi = profil();
        moi.erase("navigation");
        if (c.droits) moi["droits_effectifs"] = Json::parse(c.droits);
        banc.remplir(true, moi);
        auto espace = banc.construire();
        // The payslips' screen, made as it opens.
        espace->aller_a(QStringLiteral("r:fiches-paie"));
        ecran::EcranMetier* fiches = espace->ecrans.value(QStringLiteral("r:fiches-paie"));
        QPushButton* apercu = nullptr;
        if (fiches)
            for (auto* b : fiches->entete->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("Aperçu du mois…")) apercu = b;
        EXPECT_EQ(apercu != nullptr, c.offert);
        if (!apercu) continue;
        // Each click opens its own page over the screen, into the history.
        const qsizetype etapes = espace->historique.size();
        soutien::montrer(*espace);
        soutien::cliquer(apercu);
        QWidget* premiere = espace->ecran_courant();
        soutien::cliquer(apercu);
        EXPECT_EQ(espace->historique.size(), etapes + 2);
        EXPECT_NE(espace->ecran_courant(), premiere);
        EXPECT_NE(qobject_cast<modale::Page*>(premiere), nullptr);
    }
}

// A download handed over is the running synchronisation from the start.
TEST(Construction, un_chargement_remis_est_la_synchro_en_cours) {
    Banc banc;
    banc.remplir();
    QThread chargement;
    chargement.start();  // still running when handed over: the first request is only noted
    auto espace = banc.construire({.chargement = &chargement});
    EXPECT_TRUE(essai::acces(*espace)._rejeu_en_cours());
    EXPECT_EQ(espace->fil_synchro, &chargement);
    EXPECT_TRUE(essai::acces(*espace)._synchro_a_refaire());
    chargement.quit();
    chargement.wait();
}

// A navigation of sections this workstation cannot draw, no roll call, no mirror: the rail holds
// its five tools alone and nothing opens.
TEST(Construction, sans_aucune_entree_rien_ne_s_ouvre) {
    Banc banc;
    banc.capacites.fonctions.clear();
    Json moi = profil();
    moi["navigation"] = Json::parse(R"([{"code": "inconnue", "libelle": "Inconnue"}])");
    banc.remplir(false, moi);
    auto espace = banc.construire();
    EXPECT_TRUE(espace->entrees.isEmpty());
    EXPECT_TRUE(espace->ecrans.isEmpty());
    EXPECT_TRUE(espace->groupes.isEmpty());
    EXPECT_TRUE(espace->rail->cles().isEmpty());
    EXPECT_EQ(espace->rail->findChildren<QPushButton*>().size(), 5);
    EXPECT_TRUE(espace->volet->codes().isEmpty());
    EXPECT_EQ(espace->pages->count(), 0);
    EXPECT_TRUE(espace->historique.isEmpty());
    EXPECT_EQ(espace->position, -1);
}

}  // namespace
