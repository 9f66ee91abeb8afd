// CTest label: fiche_decrite
// Described records against the demo instance, opened as a person opens them: the list of a
// workspace reached by the rail, the row double-clicked. A teacher's record drawn as the instance
// computed it, written for reading; the copy kept two days ago when the instance is gone; no copy
// at all; an unknown teacher; the front desk, who reads parents and not teachers; the window at
// 1024 × 600 from the keyboard alone.
#include "ui/fiche/commun.h"

#include "soutien/espace_ouvert.h"
#include "stockage/miroir.h"

#include "api/client.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/cache.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QGridLayout>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>

#include <functional>
#include <gtest/gtest.h>

using essai_fiche::pied;
using essai_fiche::Signaux;
using essai_fiche::titres_des_onglets;
using fiche_decrite::FicheDecrite;

namespace {

QString M(const char* s) { return QString::fromUtf8(s); }
const QString ACCUEIL = QString::fromUtf8(MIREVO_ACCUEIL_IDENTIFIANT);
const QString MDP_ROLES = QString::fromUtf8(MIREVO_ROLES_MOT_DE_PASSE);
constexpr qint64 JOUR_MS = 86400000LL;

// The first row of an office list as the account reads it.
QString premier(const soutien::InstanceDemo& instance, const QString& jeton, const char* liste, const char* cle) {
    const auto r =
        instance.appeler(QStringLiteral("GET"), QStringLiteral("/%1/").arg(QLatin1String(liste)), nullptr, jeton);
    const Json& lignes = r.json[cle];
    return lignes.is_array() && !lignes.empty() ? QString::fromStdString(lignes[0]["id"].get<std::string>())
                                                : QString();
}

// The value label beside a field label in a window's field cards.
QString valeur_du_champ(QWidget* racine, const QString& libelle) {
    for (auto* grille : racine->findChildren<QGridLayout*>())
        for (int r = 0; r < grille->rowCount(); ++r) {
            auto* l =
                grille->itemAtPosition(r, 0) ? qobject_cast<QLabel*>(grille->itemAtPosition(r, 0)->widget()) : nullptr;
            auto* v =
                grille->itemAtPosition(r, 1) ? qobject_cast<QLabel*>(grille->itemAtPosition(r, 1)->widget()) : nullptr;
            if (l && v && l->text() == libelle.toUpper()) return v->text();
        }
    return {};
}

struct Fiches : ::testing::Test {
    soutien::InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    api::client::ClientApi client = soutien::connecte(instance, instance.identifiant(), instance.mot_de_passe());
    std::unique_ptr<miroir::Miroir> miroir =
        std::make_unique<miroir::Miroir>(dossier.chemin(), QStringLiteral("poste"));
    ~Fiches() override { miroir->fermer(); }

    // The row of `ressource` with identifier `id` as the instance serves it, put into the mirror.
    Json refleter(const QString& ressource, const QString& id) {
        const Json ligne = client.get(QStringLiteral("/ressources/%1/%2/").arg(ressource, id));
        miroir->poser(ressource, std::vector<Json>{ligne}, false);
        return ligne;
    }
};

// The record of the row `id` of the list `ressource`, opened from that list of `e`.
FicheDecrite* ouvrir(espace::Espace& e, const QString& ressource, const QString& id) {
    ressource::EcranRessource* liste = soutien::ouvrir_la_liste(e, ressource);
    if (!liste) return nullptr;
    return qobject_cast<FicheDecrite*>(soutien::ouvrir_la_ligne(e, *liste, id));
}

}  // namespace

TEST_F(Fiches, la_fiche_d_un_enseignant_du_serveur_puis_du_cache_puis_de_rien) {
    const QString jeton = instance.jeton();
    const QString id = premier(instance, jeton, "enseignants", "enseignants");
    ASSERT_FALSE(id.isEmpty());
    const Json servie =
        instance.appeler(QStringLiteral("GET"), QStringLiteral("/enseignants/%1/").arg(id), nullptr, jeton).json;
    ASSERT_TRUE(servie.is_object());
    refleter(QStringLiteral("enseignants"), id);

    // A cache whose clock stands two days and an hour back: what it keeps is that old.
    soutien::HorlogeFactice avant(QDateTime::currentMSecsSinceEpoch() - 2 * JOUR_MS - 3600000LL);
    cache::Cache cache(dossier.chemin(), instance.identifiant(), avant);
    soutien::DossierTemporaire vide;
    cache::Cache rien(vide.chemin(), instance.identifiant());
    // The instance's answer of its capacities, without the timeslots' list.
    capacites::Capacites servies = capacites::depuis_reponse(client.get(QStringLiteral("/capacites/"), {}, false));
    servies.ressources.removeAll(QStringLiteral("creneaux"));
    soutien::EspaceOuvert poste(&client, &cache, miroir.get(), dossier.chemin(), QSize(1366, 768), &servies);
    espace::Espace& e = *poste.e;
    soutien::EspaceOuvert sans_copie(&client, &rien, miroir.get(), dossier.chemin());
    soutien::montrer(*e.window());

    ressource::EcranRessource* liste = soutien::ouvrir_la_liste(e, QStringLiteral("enseignants"));
    ASSERT_NE(liste, nullptr);
    // What the record says of the network, as the list passes it on to the workspace.
    QSignalSpy reseau(liste, &ecran::EcranMetier::reseau);
    auto* page = qobject_cast<FicheDecrite*>(soutien::ouvrir_la_ligne(e, *liste, id));
    ASSERT_NE(page, nullptr);
    FicheDecrite& f = *page;
    ASSERT_EQ(reseau.count(), 1);
    EXPECT_EQ(reseau.last().at(0).toBool(), true);
    EXPECT_EQ(reseau.last().at(1).toString(), QString());
    EXPECT_TRUE(f.bandeau->isHidden());
    EXPECT_EQ(f.nom->text(), QString::fromStdString(servie["tete"]["titre"].get<std::string>()));
    EXPECT_EQ(f.sous_nom->text(), QString::fromStdString(servie["tete"]["sous_titre"].get<std::string>()));
    EXPECT_FALSE(f.etat->isHidden());
    QStringList onglets;
    for (const Json& o : servie["onglets"]) onglets << QString::fromStdString(o["titre"].get<std::string>());
    ASSERT_EQ(titres_des_onglets(f), onglets);
    ASSERT_GE(onglets.size(), 3);
    EXPECT_TRUE(onglets[1].startsWith(QStringLiteral("Classes (")));
    // Figures, field cards and tables as the instance computed them, written in French.
    QWidget* profil = f.onglets->widget(0);
    EXPECT_EQ(profil->findChildren<widgets::CarteChiffre*>().size(),
              static_cast<qsizetype>(servie["onglets"][0]["blocs"][0]["chiffres"].size()));
    EXPECT_TRUE(
        QRegularExpression(
            M("^\\d{1,2} (janv\\.|févr\\.|mars|avr\\.|mai|juin|juil\\.|août|sept\\.|oct\\.|nov\\.|déc\\.) \\d{4}$"))
            .match(valeur_du_champ(profil, M("Début du contrat")))
            .hasMatch())
        << valeur_du_champ(profil, M("Début du contrat")).toStdString();
    EXPECT_TRUE(QStringList({QStringLiteral("Oui"), QStringLiteral("Non")})
                    .contains(valeur_du_champ(profil, QStringLiteral("Cadre"))));
    const QString paye = valeur_du_champ(profil, QStringLiteral("Salaire mensuel")) +
                         valeur_du_champ(profil, QStringLiteral("Taux horaire"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,3}( \\d{3})* F$")).match(paye).hasMatch())
        << paye.toStdString();
    QTableWidget* classes = f.onglets->widget(1)->findChild<QTableWidget*>();
    ASSERT_TRUE(classes);
    EXPECT_EQ(classes->rowCount(), static_cast<int>(servie["onglets"][1]["blocs"][0]["lignes"].size()));
    EXPECT_GT(classes->rowCount(), 0);
    // The demo account may write teachers: modify first, then the "Ouvrir" menu of the screens
    // this workspace has (the timeslots' list is not one of them).
    EXPECT_EQ(pied(f), (QStringList{QStringLiteral("Modifier"), QStringLiteral("Ouvrir"), QStringLiteral("Fermer")}));
    QStringList menu;
    for (QAction* a : f.boutons_gestes.value(1)->menu()->actions()) menu << a->text();
    EXPECT_EQ(menu, (QStringList{QStringLiteral("Affectations"), QStringLiteral("Emploi du temps")}));
    // Its rows lead to the class records: the tab clicked, its first row double-clicked.
    Signaux lignes(&f);
    QTabBar* barre = f.onglets->tabBar();
    QTest::mouseClick(barre, Qt::LeftButton, Qt::NoModifier, barre->tabRect(1).center());
    ASSERT_EQ(f.onglets->currentIndex(), 1);
    essai_fiche::double_clic(classes, 0);
    ASSERT_EQ(lignes.fiches.size(), 1u);
    EXPECT_EQ(lignes.fiches[0].first, QStringLiteral("classe"));
    EXPECT_EQ(lignes.fiches[0].second,
              QString::fromStdString(servie["onglets"][1]["blocs"][0]["liens"][0]["id"].get<std::string>()));

    // The instance gone: the copy kept two days ago, said in the banner and in `reseau`.
    instance.arreter();
    reseau.clear();
    FicheDecrite* copie = ouvrir(e, QStringLiteral("enseignants"), id);
    ASSERT_NE(copie, nullptr);
    const QString age = M("dernière mise à jour il y a 2 jours");
    ASSERT_EQ(reseau.count(), 1);
    EXPECT_EQ(reseau.last().at(0).toBool(), false);
    EXPECT_EQ(reseau.last().at(1).toString(), age);
    EXPECT_EQ(copie->bandeau->texte(), M("Sans réseau : fiche du cache, ") + age + QLatin1Char('.'));
    EXPECT_EQ(copie->bandeau->ton, QStringLiteral("alerte"));
    EXPECT_EQ(titres_des_onglets(*copie), onglets);

    // Nothing kept: the sentence, no tab, "Fermer" alone.
    soutien::montrer(*sans_copie.e);
    ressource::EcranRessource* autre = soutien::ouvrir_la_liste(*sans_copie.e, QStringLiteral("enseignants"));
    ASSERT_NE(autre, nullptr);
    QSignalSpy sans(autre, &ecran::EcranMetier::reseau);
    auto* jamais = qobject_cast<FicheDecrite*>(soutien::ouvrir_la_ligne(*sans_copie.e, *autre, id));
    ASSERT_NE(jamais, nullptr);
    ASSERT_EQ(sans.count(), 1);
    EXPECT_EQ(sans.last().at(0).toBool(), false);
    EXPECT_EQ(sans.last().at(1).toString(), QString());
    EXPECT_EQ(jamais->bandeau->texte(), fiche_decrite::JAMAIS_LUE);
    EXPECT_EQ(jamais->bandeau->ton, QStringLiteral("alerte"));
    EXPECT_EQ(jamais->onglets->count(), 0);
    EXPECT_EQ(pied(*jamais), QStringList{QStringLiteral("Fermer")});
}

TEST_F(Fiches, refus_du_serveur_selon_la_ligne_et_le_compte) {
    const QString jeton = instance.jeton();
    const QString parent = premier(instance, jeton, "parents", "parents");
    const QString enseignant = premier(instance, jeton, "enseignants", "enseignants");
    ASSERT_FALSE(parent.isEmpty());
    const Json de_l_ecole = refleter(QStringLiteral("enseignants"), enseignant);
    refleter(QStringLiteral("parents"), parent);
    cache::Cache cache(dossier.chemin(), instance.identifiant());

    // An unknown teacher the mirror holds: the refusal's text in the tone "erreur", nothing drawn,
    // no `reseau`.
    const Json absent = Json{{"id", "absent"}, {"nom_complet", "X"}, {"ecole", de_l_ecole["ecole"]}};
    miroir->poser(QStringLiteral("enseignants"), std::vector<Json>{absent}, false);
    {
        soutien::EspaceOuvert poste(&client, &cache, miroir.get(), dossier.chemin());
        ressource::EcranRessource* liste = soutien::ouvrir_la_liste(*poste.e, QStringLiteral("enseignants"));
        ASSERT_NE(liste, nullptr);
        QSignalSpy reseau(liste, &ecran::EcranMetier::reseau);
        auto* inconnu =
            qobject_cast<FicheDecrite*>(soutien::ouvrir_la_ligne(*poste.e, *liste, QStringLiteral("absent")));
        ASSERT_NE(inconnu, nullptr);
        EXPECT_EQ(inconnu->bandeau->texte(), M("404: Aucun enseignant « absent » dans votre périmètre."));
        EXPECT_EQ(inconnu->bandeau->ton, QStringLiteral("erreur"));
        EXPECT_EQ(reseau.count(), 0);
        EXPECT_EQ(inconnu->onglets->count(), 0);
    }

    // The front desk reads a parent's record, children included, from the parents list.
    api::client::ClientApi accueil = soutien::connecte(instance, ACCUEIL, MDP_ROLES);
    {
        soutien::EspaceOuvert poste(&accueil, nullptr, miroir.get(), dossier.chemin());
        FicheDecrite* famille = ouvrir(*poste.e, QStringLiteral("parents"), parent);
        ASSERT_NE(famille, nullptr);
        EXPECT_TRUE(famille->bandeau->isHidden());
        ASSERT_EQ(famille->onglets->count(), 2);
        EXPECT_TRUE(famille->onglets->tabText(1).startsWith(QStringLiteral("Enfants (")));
        QTableWidget* enfants = famille->onglets->widget(1)->findChild<QTableWidget*>();
        ASSERT_TRUE(enfants);
        EXPECT_GT(enfants->rowCount(), 0);
        // Its rights do not open the teachers list.
        EXPECT_FALSE(poste.e->a_l_ecran(QStringLiteral("r:enseignants")));
    }
    // Nor a teacher's record: no list of the front desk leads there, so it is read as its opener
    // reads it, to meet the server's refusal.
    FicheDecrite refusee(QStringLiteral("enseignant"), enseignant, QString(), &accueil, nullptr, nullptr);
    Signaux r(&refusee);
    refusee.charger();
    EXPECT_EQ(refusee.bandeau->texte(), M("403: Votre compte n'a pas le droit d'ouvrir « Enseignants »."));
    EXPECT_TRUE(r.reseau.empty());
    EXPECT_EQ(refusee.onglets->count(), 0);
}

TEST_F(Fiches, au_clavier_seul_dans_une_fenetre_de_1024_sur_600) {
    const QString jeton = instance.jeton();
    const QString id = premier(instance, jeton, "enseignants", "enseignants");
    refleter(QStringLiteral("enseignants"), id);
    soutien::EspaceOuvert poste(&client, nullptr, miroir.get(), dossier.chemin(), QSize(1024, 600));
    espace::Espace& e = *poste.e;
    FicheDecrite* f = ouvrir(e, QStringLiteral("enseignants"), id);
    ASSERT_NE(f, nullptr);
    // Tab reaches every control of the window in turn, each showing that it has the focus; the
    // footer stays in sight below the scrolling body.
    QSet<QWidget*> atteints;
    const auto tabuler = [&](const std::function<bool(QWidget*)>& jusqu_a) {
        for (int i = 0; i < 120; ++i) {
            QWidget* ici = QApplication::focusWidget();
            QTest::keyClick(ici ? ici : f, Qt::Key_Tab);
            QWidget* w = QApplication::focusWidget();
            if (!w) return false;
            atteints.insert(w);
            if (!w->hasFocus() || w->focusPolicy() == Qt::NoFocus) return false;
            if (jusqu_a(w)) return true;
        }
        return false;
    };
    QTabBar* barre = f->onglets->tabBar();
    ASSERT_TRUE(tabuler([&](QWidget* w) { return w == barre; }));
    QTest::keyClick(barre, Qt::Key_Right);
    EXPECT_EQ(f->onglets->currentIndex(), 1);
    QPushButton* fermer = f->bouton_fermer;
    ASSERT_TRUE(tabuler([&](QWidget* w) { return w == fermer; }));
    EXPECT_TRUE(atteints.contains(f->onglets->widget(1)->findChild<QTableWidget*>()));
    const QPoint bas = fermer->mapTo(f, QPoint(0, fermer->height()));
    EXPECT_GE(bas.y(), 0);
    EXPECT_LE(bas.y(), f->height());
    QPointer<FicheDecrite> garde(f);
    QTest::keyClick(fermer, Qt::Key_Space);
    EXPECT_TRUE(!garde || garde->est_finie());
}
