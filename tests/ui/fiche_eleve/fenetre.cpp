// The pupil record window against `mirevo-instance`: where the record came from and what the
// banner says of it, the head, the actions the rights and the record allow, and issuing a
// numbered certificate.
#include "ui/fiche_eleve/banc.h"

#include "stockage/cache.h"
#include "ui/kit/vignettes.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using essai_fiche::actions_visibles;
using essai_fiche::Banc;
using essai_fiche::entree_du_menu;

namespace {

constexpr qint64 UN_JOUR_ET_DEMI_MS = 36LL * 3600 * 1000;

QString banniere(const fiche::FicheEleve& f) { return f.bandeau->isHidden() ? QString() : f.bandeau->texte(); }

// The last `reseau` of a spy as (online, label).
std::pair<bool, QString> dernier(const QSignalSpy& spy) {
    const QList<QVariant> s = spy.last();
    return {s.at(0).toBool(), s.at(1).toString()};
}

TEST(FicheEleveChargement, LeServeurPuisLaCopieGardeePuisLeMiroirEtLeRetourDuServeur) {
    Banc banc;
    const Json awa = banc.eleve_inscrit();
    ASSERT_FALSE(awa.empty());
    Json autre;
    for (const Json& e : soutien::toutes(banc.client, QStringLiteral("eleves")))
        if (e["id"] != awa["id"] && !valeurs::texte_de(e, "classe_nom").isEmpty()) {
            autre = e;
            break;
        }
    ASSERT_TRUE(autre.is_object());
    banc.refleter(autre);
    // The copy kept by a first load is dated a day and a half ago.
    soutien::HorlogeFactice hier(QDateTime::currentMSecsSinceEpoch() - UN_JOUR_ET_DEMI_MS);
    cache::Cache cache(banc.dossier.chemin(), banc.compte(), hier);

    auto f = banc.fiche(awa, std::nullopt, &cache);
    QSignalSpy reseau(f.get(), &fiche::FicheEleve::reseau);
    f->charger();
    ASSERT_EQ(reseau.count(), 1);
    EXPECT_EQ(dernier(reseau), (std::pair{true, QString()}));
    EXPECT_TRUE(banniere(*f).isEmpty());
    EXPECT_TRUE(f->provenance.en_ligne());
    EXPECT_TRUE(f->fiche.contains("echeancier"));

    ASSERT_GE(banc.instance.arreter(), -1);
    f->charger();
    EXPECT_EQ(dernier(reseau), (std::pair{false, QStringLiteral("dernière mise à jour hier")}));
    EXPECT_EQ(banniere(*f), QStringLiteral("Sans réseau : fiche du cache, dernière mise à jour hier."));
    EXPECT_EQ(f->bandeau->ton, QStringLiteral("alerte"));
    EXPECT_FALSE(f->provenance.en_ligne());

    // Issuing from the kept copy needs the server: the sentence, and nothing kept for later.
    QSignalSpy documents(f.get(), &fiche::FicheEleve::document);
    QAction* certificat = entree_du_menu(*f, QStringLiteral("Certificat de scolarité"));
    ASSERT_NE(certificat, nullptr);
    certificat->trigger();
    EXPECT_EQ(banniere(*f), fiche::DELIVRER_SANS_RESEAU);
    EXPECT_EQ(documents.count(), 0);

    // Nothing kept of this pupil: the mirror's record, under the offline sentence.
    auto g = banc.fiche(autre, std::nullopt, &cache);
    QSignalSpy reseau_g(g.get(), &fiche::FicheEleve::reseau);
    g->charger();
    ASSERT_EQ(reseau_g.count(), 1);
    EXPECT_EQ(dernier(reseau_g), (std::pair{false, QString()}));
    EXPECT_EQ(banniere(*g), fiche::DU_MIROIR);
    EXPECT_EQ(g->fiche["echeancier"], nullptr);
    EXPECT_FALSE(g->fiche["inscription"].is_null());
    EXPECT_TRUE(g->sous_nom->text().contains(valeurs::texte_de(autre, "classe_nom")));
    EXPECT_TRUE(g->bouton_tuteur->isHidden());
    EXPECT_TRUE(g->bouton_documents->isHidden());

    // The server back: its answer takes the offline sentence away.
    banc.instance.redemarrer();
    g->charger();
    EXPECT_EQ(dernier(reseau_g), (std::pair{true, QString()}));
    EXPECT_TRUE(banniere(*g).isEmpty());
    EXPECT_FALSE(g->fiche["echeancier"].is_null());

    // Nothing was issued while the line was down.
    const int avant = static_cast<int>(soutien::toutes(banc.client, QStringLiteral("documents-delivres")).size());
    f->charger();
    EXPECT_EQ(static_cast<int>(soutien::toutes(banc.client, QStringLiteral("documents-delivres")).size()), avant);
}

TEST(FicheEleveChargement, UnRefusMontreSonTexteSurLaFicheDuMiroir) {
    Banc banc;
    cache::Cache cache(banc.dossier.chemin(), banc.compte());
    // A pupil the server does not know, of whom a copy is kept: the refusal wins over the copy.
    const Json inconnu = Json{{"id", "inconnu"}, {"nom_complet", "Élève du poste"}, {"classe_nom", "CM1 B"}};
    cache.poser(banc.client.racine(), QStringLiteral("/eleves/inconnu/"),
                Json{{"eleve", Json{{"nom_complet", "Copie gardée"}}}}, banc.client.ecole);
    auto f = banc.fiche(inconnu, std::nullopt, &cache);
    QSignalSpy reseau(f.get(), &fiche::FicheEleve::reseau);
    f->charger();
    EXPECT_EQ(banniere(*f), QStringLiteral("404: Aucun élève « inconnu » dans votre périmètre."));
    EXPECT_EQ(f->bandeau->ton, QStringLiteral("erreur"));
    EXPECT_EQ(reseau.count(), 0);
    EXPECT_EQ(f->nom->text(), QStringLiteral("Élève du poste"));
    EXPECT_EQ(f->sous_nom->text(), QStringLiteral("CM1 B"));

    // The school-life officer and the accountant read the pupils' list, and so the record, as the
    // server gives it; the salaried teacher reads only the records of the pupils he teaches: for a
    // pupil enrolled in no class, the mirror's record, with what his rights allow of it.
    const Json awa = banc.eleve_inscrit();
    banc.refleter(awa);
    const Json sans_classe = banc.creer_eleve(banc.classe_ouverte(), "Issa", "Coulibaly", "M", "2013-03-02", false);
    banc.refleter(sans_classe);
    struct Cas {
        QString compte;
        QSet<QString> droits;
        QStringList actions;
        bool lue;
    };
    for (const Cas& cas :
         {Cas{soutien::VIE_SCOLAIRE, {QStringLiteral("vie_scolaire")}, {QStringLiteral("Bulletin")}, true},
          Cas{soutien::COMPTABLE,
              {QStringLiteral("compta_saisie"), QStringLiteral("compta_recouvrement"),
               QStringLiteral("compta_resultats")},
              {QStringLiteral("Encaisser")},
              true},
          Cas{QString::fromUtf8(MIREVO_DEMO_SALARIE_IDENTIFIANT), {QStringLiteral("enseignement")}, {}, false}}) {
        SCOPED_TRACE(cas.compte.toStdString());
        api::client::ClientApi role = banc.role(cas.compte);
        auto r = banc.fiche(cas.lue ? awa : sans_classe, cas.droits, nullptr, &role);
        r->charger();
        EXPECT_EQ(actions_visibles(*r), cas.actions);
        if (cas.lue) {
            EXPECT_FALSE(banniere(*r).startsWith(QStringLiteral("403: "))) << banniere(*r).toStdString();
            EXPECT_TRUE(r->fiche["echeancier"].is_array()) << r->fiche.dump().substr(0, 300);
        } else {
            EXPECT_TRUE(banniere(*r).startsWith(QStringLiteral("403: "))) << banniere(*r).toStdString();
            EXPECT_EQ(r->fiche["echeancier"], nullptr);
        }
    }
}

TEST(FicheEleveTete, IdentifiantsLiensEtPhoto) {
    Banc banc;
    // A girl born on 16 September 2012, enrolled in a class of the open year.
    const Json classe = banc.classe_ouverte();
    ASSERT_FALSE(classe.empty());
    const Json cree = banc.creer_eleve(classe, "Mariam", "Sidibé", "F", "2012-09-16", true);
    auto f = banc.fiche(Json{{"id", cree["id"]}});
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Élève"));
    f->charger();
    EXPECT_EQ(f->nom->text(), QStringLiteral("Mariam Sidibé"));
    EXPECT_EQ(f->sous_nom->text(), valeurs::texte_de(cree, "matricule") + QStringLiteral(" · ") +
                                       valeurs::texte_de(classe, "nom") + QStringLiteral(" · née le 16/09/2012"));
    EXPECT_FALSE(f->bouton_classe->isHidden());
    EXPECT_EQ(f->bouton_classe->text(),
              QStringLiteral("Classe ") + valeurs::texte_de(classe, "nom") + QStringLiteral(" \u203A"));
    EXPECT_EQ(f->photo->text(), QStringLiteral("MS"));
    QSignalSpy liens(f.get(), &fiche::FicheEleve::encaisser);
    QTest::mouseClick(f->bouton_classe, Qt::LeftButton);
    ASSERT_EQ(liens.count(), 1);
    EXPECT_EQ(liens.last().at(0).toString(), QStringLiteral("classes"));
    EXPECT_EQ(liens.last().at(1).toMap().value(QStringLiteral("_voir")).toString(), soutien::id(classe["id"]));

    // A seeded photo already on disk shows during the drawing itself; another arrives later.
    const Json avec = banc.eleve_inscrit(true);
    ASSERT_FALSE(avec.empty());
    const QString adresse = valeurs::texte_de(avec, "photo");
    vignettes::Vignettes disque(&banc.client, banc.dossier.chemin(), nullptr, banc.compte());
    QImage carre(40, 40, QImage::Format_RGB32);
    carre.fill(Qt::darkGreen);
    QDir().mkpath(QFileInfo(disque.chemin(adresse)).absolutePath());
    ASSERT_TRUE(carre.save(disque.chemin(adresse), "PNG"));
    auto p = banc.fiche(avec);
    p->charger();
    EXPECT_FALSE(p->photo->pixmap().isNull());
    EXPECT_EQ(p->photo->pixmap().width(), fiche::COTE_PHOTO);

    Json seconde;
    for (const Json& e : soutien::toutes(banc.client, QStringLiteral("eleves")))
        if (!valeurs::texte_de(e, "photo").isEmpty() && e["id"] != avec["id"]) {
            seconde = e;
            break;
        }
    ASSERT_TRUE(seconde.is_object());
    auto q = banc.fiche(seconde);
    q->charger();
    EXPECT_TRUE(q->photo->pixmap().isNull());
    EXPECT_FALSE(q->photo->text().isEmpty());
    EXPECT_TRUE(soutien::attendre([&] { return !q->photo->pixmap().isNull(); }, 20000));
    ASSERT_TRUE(q->vignettes);
    q->charger();
    EXPECT_EQ(q->findChildren<vignettes::Vignettes*>().size(), 1);

    // Offline, the guardian the pupil's row names has no record to lead to.
    Json hors = avec;
    hors["tuteur_nom"] = "Fanta Diarra";
    banc.instance.arreter();
    auto h = banc.fiche(hors);
    h->charger();
    EXPECT_TRUE(h->bouton_tuteur->isHidden());
}

TEST(FicheEleveTete, LesCheminsDesDocumentsEncodentLIdentifiant) {
    Json ligne = Json{{"id", "a/b"}, {"nom_complet", "Awa Diarra"}};
    fiche::FicheEleve f(ligne, nullptr, nullptr, nullptr);
    f.setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy documents(&f, &fiche::FicheEleve::document);
    QTest::mouseClick(f.bouton_carte, Qt::LeftButton);
    QTest::mouseClick(f.bouton_bulletin, Qt::LeftButton);
    ASSERT_EQ(documents.count(), 2);
    EXPECT_EQ(documents.at(0).at(0).toString(), QStringLiteral("/ressources/eleves/a%2Fb/pdf/"));
    EXPECT_EQ(documents.at(0).at(1).toString(), QStringLiteral("Carte d'élève · Awa Diarra"));
    EXPECT_EQ(documents.at(1).at(0).toString(), QStringLiteral("/eleves/a%2Fb/bulletin/"));
    for (const char* id : {"?x", "#x", ".."}) {
        fiche::FicheEleve g(Json{{"id", id}}, nullptr, nullptr, nullptr);
        g.setAttribute(Qt::WA_DeleteOnClose, false);
        QSignalSpy d(&g, &fiche::FicheEleve::document);
        QTest::mouseClick(g.bouton_carte, Qt::LeftButton);
        ASSERT_EQ(d.count(), 1);
        const QString chemin = d.last().at(0).toString();
        EXPECT_FALSE(chemin.contains(QLatin1Char('?')) || chemin.contains(QLatin1Char('#')) ||
                     chemin.contains(QStringLiteral("/../")))
            << chemin.toStdString();
    }
}

TEST(FicheEleveDroits, LesActionsSuiventLesDroitsEtLaFiche) {
    Banc banc;
    const Json awa = banc.eleve_inscrit();
    banc.refleter(awa);
    const QString M = QStringLiteral("Modifier"), E = QStringLiteral("Encaisser"), D = QStringLiteral("Délivrer…"),
                  B = QStringLiteral("Bulletin");
    struct Cas {
        std::optional<QSet<QString>> droits;
        QStringList actions;
    };
    const std::vector<Cas> table = {
        {std::nullopt, {M, E, D, B}},
        {QSet<QString>{}, {}},
        {QSet<QString>{QStringLiteral("vie_scolaire")}, {B}},
        {QSet<QString>{QStringLiteral("direction")}, {D, B}},
        {QSet<QString>{QStringLiteral("compta_saisie")}, {E}},
        {QSet<QString>{QStringLiteral("scolarite")}, {M, D, B}},
    };
    for (const Cas& cas : table) {
        auto f = banc.fiche(awa, cas.droits);
        // Before any load nothing can be issued nor taken.
        EXPECT_FALSE(actions_visibles(*f).contains(E));
        EXPECT_FALSE(actions_visibles(*f).contains(D));
        f->charger();
        EXPECT_EQ(actions_visibles(*f), cas.actions) << cas.actions.join(QLatin1Char(',')).toStdString();
        for (QPushButton* b : {f->bouton_fermer, f->bouton_carte}) EXPECT_FALSE(b->isHidden());
    }
    // Only documents the server says are possible are offered, under their labels.
    auto f = banc.fiche(awa);
    f->charger();
    QStringList offerts, possibles;
    for (QAction* a : f->menu_documents->actions()) offerts << a->text();
    // The server offers only types its register of issued documents takes.
    const QStringList registre = {QStringLiteral("certificat_scolarite"), QStringLiteral("attestation_reussite"),
                                  QStringLiteral("certificat_radiation")};
    for (const Json& d : f->fiche["documents"]["possibles"]) {
        EXPECT_TRUE(registre.contains(fiche::_texte(d["type"]))) << d.dump();
        if (d["possible"] == true) possibles << fiche::_texte(d["libelle"]);
    }
    EXPECT_EQ(offerts, possibles);
    EXPECT_TRUE(offerts.contains(QStringLiteral("Certificat de scolarité")));
    QSignalSpy encaisser(f.get(), &fiche::FicheEleve::encaisser);
    QTest::mouseClick(f->bouton_encaisser, Qt::LeftButton);
    ASSERT_EQ(encaisser.count(), 1);
    EXPECT_EQ(encaisser.last().at(0).toString(), QStringLiteral("encaissements"));
    // The current enrolment, with the school and the first instalment still owed, as the unpaid
    // list fills the payment form.
    const QVariantMap defauts = encaisser.last().at(1).toMap();
    EXPECT_EQ(defauts.value(QStringLiteral("inscription")).toString(), fiche::_texte(f->fiche["inscription"]["id"]));
    EXPECT_EQ(defauts.value(QStringLiteral("ecole")).toString(), fiche::_texte(f->fiche["eleve"]["ecole"]));
    QSignalSpy modifier(f.get(), &fiche::FicheEleve::modifier);
    QTest::mouseClick(f->bouton_modifier, Qt::LeftButton);
    EXPECT_EQ(modifier.count(), 1);
    EXPECT_FALSE(f->est_finie());

    // The accountant on a pupil without a current enrolment: nothing; the mirror's record never
    // offers a document, whatever the rights.
    const Json sans = banc.creer_eleve(banc.classe_ouverte(), "Ousmane", "Keïta", "M", "2013-02-03", false);
    auto c = banc.fiche(sans, QSet<QString>{QStringLiteral("compta_saisie")});
    c->charger();
    EXPECT_TRUE(actions_visibles(*c).isEmpty());
    banc.instance.arreter();
    auto h = banc.fiche(awa);
    h->charger();
    EXPECT_EQ(actions_visibles(*h), (QStringList{M, E, B}));
}

TEST(FicheEleveDocuments, DelivrerNumeroteOuvreLePdfEtRefuseCeQuiNEstPasPossible) {
    Banc banc;
    const Json awa = banc.eleve_inscrit();
    auto f = banc.fiche(awa);
    f->charger();
    QSignalSpy documents(f.get(), &fiche::FicheEleve::document);
    QAction* certificat = entree_du_menu(*f, QStringLiteral("Certificat de scolarité"));
    ASSERT_NE(certificat, nullptr);
    certificat->trigger();
    // The register's newest document is this one.
    Json delivre;
    for (const Json& d : soutien::toutes(banc.client, QStringLiteral("documents-delivres")))
        if (d["eleve"] == awa["id"] && d["type_document"] == "certificat_scolarite") delivre = d;
    ASSERT_TRUE(delivre.is_object());
    const QString reference = valeurs::texte_de(delivre, "reference");
    EXPECT_TRUE(reference.startsWith(QStringLiteral("CS-"))) << reference.toStdString();
    EXPECT_EQ(banniere(*f), QStringLiteral("Certificat de scolarité n° ") + reference + QStringLiteral(" délivré."));
    EXPECT_EQ(f->bandeau->ton, QStringLiteral("ok"));
    ASSERT_EQ(documents.count(), 1);
    EXPECT_EQ(documents.last().at(0).toString(),
              QStringLiteral("/ressources/documents-delivres/") + soutien::id(delivre["id"]) + QStringLiteral("/pdf/"));
    EXPECT_EQ(documents.last().at(1).toString(), QStringLiteral("Certificat de scolarité · ") + f->nom->text());

    // The enrolment cancelled meanwhile: the entry built before refuses with the server's reason.
    const QString inscription = fiche::_texte(f->fiche["inscription"]["id"]);
    banc.client.envoyer(QStringLiteral("PATCH"),
                        QStringLiteral("/ressources/inscriptions/") + inscription + QLatin1Char('/'),
                        Json{{"statut", "annulee"}});
    certificat->trigger();
    EXPECT_TRUE(banniere(*f).startsWith(QStringLiteral("400: « Certificat de scolarité » ne peut pas être délivré à ")))
        << banniere(*f).toStdString();
    EXPECT_EQ(f->bandeau->ton, QStringLiteral("erreur"));
    EXPECT_EQ(documents.count(), 1);
    // The record read again offers it no more.
    f->charger();
    EXPECT_EQ(entree_du_menu(*f, QStringLiteral("Certificat de scolarité")), nullptr);
}

// One Tab where the focus stands.
void tabuler(QWidget& fenetre) {
    QWidget* ici = QApplication::focusWidget();
    QTest::keyClick(ici ? ici : &fenetre, Qt::Key_Tab);
}

bool tabuler_jusqu_a(QWidget& fenetre, QWidget* cible) {
    for (int i = 0; i < 40 && QApplication::focusWidget() != cible; ++i) tabuler(fenetre);
    return QApplication::focusWidget() == cible;
}

TEST(FicheEleveClavier, A1024Sur600ToutSAtteintAuClavier) {
    Banc banc;
    const Json awa = banc.eleve_inscrit();
    auto f = banc.fiche(awa);
    f->open();
    f->resize(1024, 600);
    f->charger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    f->activateWindow();
    QSet<QWidget*> atteints;
    for (int i = 0; i < 40; ++i) {
        if (QWidget* w = QApplication::focusWidget()) atteints << w;
        tabuler(*f);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{f->bouton_classe, f->onglets->tabBar(), f->bouton_modifier,
                                                      f->bouton_encaisser, f->bouton_documents, f->bouton_bulletin,
                                                      f->bouton_carte, f->bouton_fermer}) {
        EXPECT_TRUE(atteints.contains(w))
            << w->metaObject()->className() << " " << w->property("text").toString().toStdString();
        // Every control lies inside the window at this size.
        const QRect dans = QRect(w->mapTo(f.get(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(f->rect().contains(dans)) << w->property("text").toString().toStdString();
    }
    // Space on a focused button works it; Return presses no button; Escape closes like "Fermer".
    QSignalSpy documents(f.get(), &fiche::FicheEleve::document);
    ASSERT_TRUE(tabuler_jusqu_a(*f, f->bouton_carte));
    QTest::keyClick(f->bouton_carte, Qt::Key_Space);
    EXPECT_EQ(documents.count(), 1);
    QSignalSpy modifier(f.get(), &fiche::FicheEleve::modifier);
    ASSERT_TRUE(tabuler_jusqu_a(*f, f->onglets->tabBar()));
    QTest::keyClick(f->onglets->tabBar(), Qt::Key_Return);
    EXPECT_EQ(modifier.count(), 0);
    EXPECT_FALSE(f->est_finie());
    QTest::keyClick(f->onglets->tabBar(), Qt::Key_Escape);
    EXPECT_TRUE(f->est_finie());
}

}  // namespace
